/*
 * Creates and deletes plug-in instances on whichever thread asks. On the message thread both calls
 * act directly; on another thread the message manager lock is taken first, so the work runs on the
 * caller while the message thread is held. Creation off the message thread looks up the format
 * itself, because the format manager's own call would hand the work to the message thread. A
 * failure comes back in the Result instead of an instance, and a deletion that cannot get the lock
 * is posted.
 */
#include "MPluginCreation.h"

namespace
{
    /** Reaches the format's own creation call, which JUCE keeps for its format manager and its message
        hop: the caller holds the message thread, so creating in place is what that hop would have done. */
    struct InPlaceCreation : juce::AudioPluginFormat
    {
        static void run (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                         double sampleRate, int blockSize, PluginCreationCallback callback)
        {
            // Naming the member through the derived class passes its access check, yet the pointer
            // has the base class's type, so it applies to a format that is no InPlaceCreation. The
            // call is still virtual and reaches the real format.
            auto createInPlace = &InPlaceCreation::createPluginInstance;
            (format.*createInPlace) (description, sampleRate, blockSize, std::move (callback));
        }
    };

    juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& formats,
                                         const juce::PluginDescription& description)
    {
        // The first format that matches both name and file wins.
        for (auto* format : formats.getFormats())
            if (format->getName() == description.pluginFormatName
                && format->fileMightContainThisPluginType (description.fileOrIdentifier))
                return format;
        return nullptr;
    }

    bool onMessageThread()
    {
        // Asking must not create a message manager as a side effect; without one the answer is
        // false.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }
}

MPluginCreation::Result MPluginCreation::create (juce::AudioPluginFormatManager& formats,
                                                 const juce::PluginDescription& description,
                                                 double sampleRate, int blockSize)
{
    Result result;
    if (onMessageThread())
    {
        result.instance = formats.createPluginInstance (description, sampleRate, blockSize, result.error);
        return result;
    }

    auto* format = findFormat (formats, description);
    if (format == nullptr)
    {
        result.error = "No compatible plug-in format exists for this plug-in";
        return result;
    }
    // Such a format needs the message thread to keep dispatching, which it cannot do while the
    // lock below holds it, so creation would never finish.
    if (format->requiresUnblockedMessageThreadDuringCreation (description))
    {
        result.error = "This plug-in cannot be instantiated synchronously";
        return result;
    }

    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
    {
        result.error = "Plug-in creation was interrupted";
        // Lets the caller tell a thread that is exiting from a real failure: loadLimiters shows no
        // message for it.
        result.interrupted = true;
        return result;
    }

    // Shared with the callback: a format that answered later would otherwise write to a finished call.
    auto answer = std::make_shared<Result>();
    // A separate flag, because a null instance with an error text is also an answer.
    auto answered = std::make_shared<bool> (false);
    InPlaceCreation::run (*format, description, sampleRate, blockSize,
                          [answer, answered] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                              const juce::String& error)
                          {
                              answer->instance = std::move (instance);
                              answer->error = error;
                              *answered = true;
                          });
    if (! *answered)
    {
        result.error = "The plug-in format did not create the plug-in in place";
        return result;
    }
    return std::move (*answer);
}

void MPluginCreation::destroy (std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    if (instance == nullptr)
        return;
    if (onMessageThread())
    {
        instance.reset();
        return;
    }

    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (lock.lockWasGained())
    {
        instance.reset();   // JUCE deletes in place while the message thread is held by this thread
        return;
    }
    // The callback is stored in a std::function, which must be copyable, so the unique_ptr is
    // turned into a shared_ptr. The caller's pointer is null from here on, as after the other
    // paths.
    juce::MessageManager::callAsync ([doomed = std::shared_ptr<juce::AudioPluginInstance> (std::move (instance))]() mutable
                                     { doomed.reset(); });
}

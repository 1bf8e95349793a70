#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Creating and deleting plug-in instances from any thread.

    JUCE creates and deletes plug-in instances on the message thread: from another thread it posts the work
    there and waits. A structural worker doing that deadlocks when the message thread is itself waiting for
    the worker (stopping it, or waiting for a job). Here a thread other than the message thread instead takes
    the message manager lock, which a juce::Thread gives up as soon as it is asked to exit, and does the work
    in place while the message thread is held. */
namespace MPluginCreation
{
    struct Result
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
        bool interrupted = false;   // the calling thread was asked to exit before it could create
    };

    Result create (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description,
                   double sampleRate, int blockSize);

    /** Deletes the instance; when the message thread cannot be held (the calling thread is exiting), the
        deletion is handed to the message thread instead of waiting for it. */
    void destroy (std::unique_ptr<juce::AudioPluginInstance>& instance);
}

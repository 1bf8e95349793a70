/*
 * Creates the plug-in, passes calls into it and feeds it audio blocks, while another thread may
 * reload or prepare it. configure comes first, then load, which replaces any earlier instance and
 * prepares the new one at the host's rate and block size times the oversampling factor. Later
 * calls go through withPlugin, withPluginForAudio or process, which test loaded and the pointer
 * under pluginLock. Where the message-manager lock is needed too, it is taken before pluginLock;
 * the opposite order could deadlock two threads.
 */
#include "BridgePluginHost.h"
#include "platform/MUserMessages.h"

#include <optional>

namespace
{
    /** The block size a freshly loaded plug-in is prepared with, before the engine's first 'N'. */
    constexpr int loadBlockSize = 180;
    /** The block size a plug-in is created with. */
    constexpr int createBlockSize = 128;
}

BridgePluginHost::BridgePluginHost()
{
    formatManager.addDefaultFormats();
}

BridgePluginHost::~BridgePluginHost()
{
    // Detaches the listener and releases the resources; destroying the members alone would only
    // delete the instance.
    unload();
}

// Has to run before load, which reads these values. Changing the listener while a plug-in is
// loaded would make unload detach a different one from the one load added.
void BridgePluginHost::configure (int requestedUid, double hostSampleRate, juce::AudioPlayHead* newPlayHead,
                                  juce::AudioProcessorListener* newListener)
{
    uid = requestedUid;
    sampleRate = hostSampleRate;
    playHead = newPlayHead;
    listener = newListener;
}

juce::String BridgePluginHost::getLastPath() const
{
    const juce::ScopedLock sl (textLock);
    return lastPath;
}

std::unique_ptr<juce::AudioPluginInstance> BridgePluginHost::create (const juce::String& path, juce::String& error)
{
    const bool vst3 = path.contains (".vst3");
    const juce::String formatName = vst3 ? "VST3" : "VST";
    const double rate = sampleRate.load() * juce::jmax (1.0, oversamplingFactor.load());

    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formatManager.getFormats())
        if (f->getName() == formatName)
            format = f;

    if (format != nullptr)
    {
        // The scan adds to this member, so the results for an earlier file have to go first.
        types.clear();
        format->findAllTypesForFile (types, path);

        // The requested uid may be either of a type's two ids; the first type that matches wins.
        for (auto* type : types)
            if (type->uniqueId == uid || type->deprecatedUid == uid)
                return formatManager.createPluginInstance (*type, rate, createBlockSize, error);
    }

    juce::PluginDescription fallback;
    fallback.fileOrIdentifier = path;
    fallback.pluginFormatName = formatName;
    fallback.uniqueId = fallback.deprecatedUid = uid;
    return formatManager.createPluginInstance (fallback, rate, createBlockSize, error);
}

bool BridgePluginHost::load (const juce::String& path)
{
    juce::String usedPath;
    {
        // The path is kept even if loading then fails, so a later call with an empty path tries it
        // again.
        const juce::ScopedLock sl (textLock);
        if (path.isNotEmpty())
            lastPath = path;
        usedPath = lastPath;
    }

    unload();

    juce::String error;
    auto created = usedPath.isNotEmpty() ? create (usedPath, error) : nullptr;

    if (created == nullptr)
    {
        MUserMessages::show ("Error Loading Plugin\n" + usedPath, error);
        return false;
    }

    if (playHead != nullptr)
        created->setPlayHead (playHead);

    std::optional<juce::MessageManagerLock> messageLock;
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        messageLock.emplace (juce::Thread::getCurrentThread());
        if (! messageLock->lockWasGained())
            return false;   // the program is ending
    }

    // All of this happens under one lock, so an audio block meets either no plug-in or a prepared
    // one.
    const juce::ScopedLock sl (pluginLock);
    plugin = std::move (created);
    const auto factor = oversamplingFactor.load();
    // With the default block of 128 and a factor of 4 this prepares 180 * 4 = 720 samples at
    // 176400 Hz; an engine block of 512 would give 2048.
    prepareLocked (sampleRate.load() * factor, juce::jmax (loadBlockSize, (int) blockSize.load()) * (int) factor);

    if (listener != nullptr)
        plugin->addListener (listener);

    loaded = true;
    return true;
}

void BridgePluginHost::unload()
{
    loaded = false;

    std::unique_ptr<juce::AudioPluginInstance> old;
    {
        // Taking the lock waits for a call in progress to finish. After the move no other call can
        // reach the instance, so it is released and deleted outside the lock.
        const juce::ScopedLock sl (pluginLock);
        old = std::move (plugin);
        preparedBlockSize = 0;
    }

    if (old != nullptr)
    {
        if (listener != nullptr)
            old->removeListener (listener);
        old->releaseResources();
    }
}

bool BridgePluginHost::withPlugin (const std::function<void (juce::AudioPluginInstance&)>& f)
{
    // Declared outside the if so that the lock is still held while f runs.
    std::optional<juce::MessageManagerLock> messageLock;
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        messageLock.emplace (juce::Thread::getCurrentThread());
        if (! messageLock->lockWasGained())
            return false;
    }

    return withPluginForAudio (f);
}

bool BridgePluginHost::withPluginForAudio (const std::function<void (juce::AudioPluginInstance&)>& f)
{
    const juce::ScopedLock sl (pluginLock);
    if (! loaded || plugin == nullptr)
        return false;

    f (*plugin);
    return true;
}

void BridgePluginHost::prepareLocked (double rate, int newBlockSize)
{
    newBlockSize = juce::jmax (1, newBlockSize);
    plugin->prepareToPlay (rate, newBlockSize);
    preparedBlockSize = newBlockSize;
}

void BridgePluginHost::prepare (double hostSampleRate, juce::int64 newBlockSize)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (! (hostSampleRate > 0.0 && hostSampleRate <= 10'000'000.0))
        return;

    sampleRate = hostSampleRate;
    // Only the low 32 bits count, and the result is kept within 1 to 1048576: 0 and -5 become 1,
    // and 4294967552 (2^32 + 256) becomes 256.
    blockSize = juce::jlimit ((juce::int64) 1, (juce::int64) 1 << 20, (juce::int64) (int32_t) newBlockSize);

    withPlugin ([&] (juce::AudioPluginInstance&)
    {
        const auto factor = oversamplingFactor.load();
        prepareLocked (hostSampleRate * factor, (int) blockSize.load() * (int) factor);
    });
}

// Needs pluginLock held and a plug-in present. A stereo block with a plug-in of 2 inputs and 6
// outputs gives 6; with a mono plug-in it gives 2.
int BridgePluginHost::workChannels (int blockChannels) const
{
    return juce::jmax (blockChannels, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
}

void BridgePluginHost::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    auto longest = [&] { return (int) (numSamples * juce::jmax (1.0, oversamplingFactor.load())); };

    // Outside the host's lock: preparing takes the message-manager lock first.
    if (loaded && longest() > preparedBlockSize)
        prepare (sampleRate.load(), juce::jmax ((juce::int64) numSamples, blockSize.load()));

    const juce::ScopedLock sl (pluginLock);
    // Tested again under the lock, since a reload may have come in between or prepare may have
    // been refused; the block then stays as it came.
    if (! loaded || plugin == nullptr || longest() > preparedBlockSize)
        return;

    const double factor = oversamplingFactor.load();

    const int channels = workChannels (buffer.getNumChannels());

    // When the oversampler returns false, the block goes on to the direct path below.
    if (factor > 1.0 && oversampler.process (buffer, buffer.getNumChannels(), midi, factor, sampleRate.load(), channels,
                                             [this] (juce::AudioBuffer<float>& big, juce::MidiBuffer& bigMidi)
                                             { plugin->processBlock (big, bigMidi); }))
        return;

    if (channels == buffer.getNumChannels())
    {
        plugin->processBlock (buffer, midi);
        return;
    }

    work.setSize (channels, numSamples, false, false, true);
    // Channels the block does not have must enter the plug-in silent, not with the previous
    // block's samples.
    work.clear();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        work.copyFrom (c, 0, buffer, c, 0, numSamples);

    plugin->processBlock (work, midi);

    // Only the block's own channels go back; what the plug-in wrote to the others is dropped.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, work, c, 0, numSamples);
}

bool BridgePluginHost::reloadAtFactor (double factor)
{
    // Read before unload deletes the instance, and held here until the new one exists.
    juce::MemoryBlock state;
    int program = 0;
    bool had = withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        p.getStateInformation (state);
        program = p.getCurrentProgram();
    });

    unload();
    // Set before load, which reads the factor for both the rate and the block size.
    oversamplingFactor = factor;
    if (! load())
        return false;

    if (had)
        withPlugin ([&] (juce::AudioPluginInstance& p)
        {
            if (! state.isEmpty())
                p.setStateInformation (state.getData(), (int) state.getSize());
            p.setCurrentProgram (program);
        });

    return true;
}

// BridgePluginHost: the one plug-in the bridge program hosts, its loading, rate and oversampling.
#pragma once

#include "bridge/oversampling/BlockOversampler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Loads and holds the hosted plug-in and serialises every call into it: the stream, command and message
    threads and the file dialogs all call the plug-in, and a reload deletes it, so each call takes the host's
    lock. The framework's VST3 hosting takes the message-manager lock inside many calls (state, texts,
    prepare), so off the message thread withPlugin takes that lock first: every thread then takes the two in
    the same order. Only the audio path (withPluginForAudio, process) skips it, and it never calls what needs
    it. The plug-in is created without either lock held, since the framework creates it on the message
    thread while the caller waits. */
class BridgePluginHost
{
public:
    BridgePluginHost();
    ~BridgePluginHost();

    /** What every load uses: the requested type inside the file, the host rate and who hears parameter changes. */
    void configure (int requestedUid, double hostSampleRate, juce::AudioPlayHead* playHead,
                    juce::AudioProcessorListener* listener);

    /** Loads (or reloads) the plug-in at the host rate × the oversampling factor; an empty path means the
        last one. A file with several types loads the one whose uid was requested; when none matches, the
        file is created by path, format and uid. Shows "Error Loading Plugin\n" + path on failure. The
        previous plug-in, if any, is deleted first. */
    bool load (const juce::String& path = {});

    /** Deletes the plug-in (message thread, or when nothing else can call it). */
    void unload();

    bool isLoaded() const noexcept   { return loaded.load(); }

    /** Runs f with the plug-in under the host's lock (and, off the message thread, the message-manager
        lock); returns false (f not run) when none is loaded or the calling thread is told to exit. */
    bool withPlugin (const std::function<void (juce::AudioPluginInstance&)>& f);
    /** The stream thread's form: the host's lock alone, for parameter values. */
    bool withPluginForAudio (const std::function<void (juce::AudioPluginInstance&)>& f);

    /** The lock every call into the plug-in takes (for what must happen while no other thread is inside it,
        even during a reload). */
    juce::CriticalSection& getLock() noexcept   { return pluginLock; }

    /** The engine's 'N': the host rate and its block size. Prepares the plug-in when loaded. */
    void prepare (double hostSampleRate, juce::int64 blockSize);
    double getSampleRate() const noexcept   { return sampleRate.load(); }

    /** Processes one block (stream thread): with a factor above 1 through the oversampler, otherwise
        straight; a work buffer of the plug-in's own channel count when it has more than the block. A block
        longer than the plug-in was prepared for prepares it again first (a plug-in writes past buffers
        sized for its announced block). Nothing loaded: the audio goes back as it came. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The factor in use (1 = off). */
    double getOversamplingFactor() const noexcept   { return oversamplingFactor.load(); }

    /** Reload at a new factor (message thread): keeps the plug-in's state and program, returns whether a
        plug-in is loaded afterwards. */
    bool reloadAtFactor (double factor);

    juce::String getLastPath() const;

private:
    std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& path, juce::String& error);
    void prepareLocked (double rate, int blockSize);
    int workChannels (int blockChannels) const;

    juce::AudioPluginFormatManager formatManager;
    juce::OwnedArray<juce::PluginDescription> types;

    juce::CriticalSection pluginLock;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::atomic<bool> loaded { false };

    int uid = 0;
    juce::AudioPlayHead* playHead = nullptr;
    juce::AudioProcessorListener* listener = nullptr;
    std::atomic<double> sampleRate { 44100.0 }, oversamplingFactor { 1.0 };
    std::atomic<juce::int64> blockSize { 128 };
    std::atomic<int> preparedBlockSize { 0 };

    juce::String lastPath;
    mutable juce::CriticalSection textLock;

    juce::AudioBuffer<float> work;
    BlockOversampler oversampler;

    JUCE_DECLARE_NON_COPYABLE (BridgePluginHost)
};

#pragma once

#include "EngineLink.h"
#include "platform/MWakeSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

/** Reads every parameter's value, name and label and every program's name from the engine on a thread of
    its own after each start and whenever the engine says its display changed, so the host's calls for them
    are answered from a cache without a control-pipe round trip. Its requests yield the pipe to host calls
    and pings. The names reach the parameters on the message thread (publish).

    Program names are cached too: a VST3 host told that they changed reads all of them at once, on whichever
    thread tells it (the plug-in's own message thread until an editor opens), while its other threads read
    its list; the shorter that read, the less they can meet. */
class ParameterInfoRefresh : private juce::Thread
{
public:
    /** engineLinked: whether the engine is ready and running (tested before every parameter). */
    ParameterInfoRefresh (EngineLink& link, juce::AudioProcessor& processor, std::function<bool()> engineLinked);
    ~ParameterInfoRefresh() override;

    /** Asks for a refresh; any thread, the audio thread too (an atomic store and a wake-up without a lock). */
    void request() noexcept   { requested.store (true); wake.signal(); }

    /** Asks for a refresh and starts the thread if needed (after a handshake). */
    void start();
    void stop (int timeOutMs);

    struct Published { bool any = false, programNamesChanged = false; };

    /** Message thread: gives the parameters the names of a finished refresh and reports the values it
        changed to the host; any: there was a refresh (the host is then to be told its display changed). */
    Published publish();

    /** A program's name from the last published refresh; empty before the first one. Any thread. */
    juce::String getProgramName (int index) const;

private:
    void run() override;

    EngineLink& link;
    juce::AudioProcessor& processor;
    std::function<bool()> engineLinked;

    std::atomic<bool> requested { false }, ready { false };
    MWakeSignal wake;   // between refreshes the thread sleeps until one is asked for
    juce::CriticalSection lock;
    juce::StringArray freshNames, freshLabels, freshPrograms;
    juce::StringArray programNames;
    mutable juce::SpinLock programLock;
};

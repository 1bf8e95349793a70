#pragma once

#include "EngineLink.h"
#include "engine/link/EngineSnapshot.h"
#include "platform/MWakeSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

/** Keeps what the host reads of the synthesizer — every parameter's value, name and label, every program's
    name and the current program — as the engine last said, so the host's calls are answered from it at
    once, on any thread, and still after the engine went down. Each refresh is one snapshot of the engine
    (EngineCommand::getSnapshot: one request, one block).

    Refreshes come two ways: on the caller's thread (refreshNow: the start thread after each start, a host
    call that set a state or a program and must see its result before it returns), or on a thread of its
    own when the engine says its display changed (request; a program change, a rename, a re-binding). A
    finished refresh's values reach the parameters at once; its names, and the values' report to the host,
    with publish. */
class ParameterInfoRefresh : private juce::Thread
{
public:
    /** engineLinked: whether the engine is ready and running. */
    ParameterInfoRefresh (EngineLink& link, juce::AudioProcessor& processor, std::function<bool()> engineLinked);
    ~ParameterInfoRefresh() override;

    /** Asks for a refresh on the refresh thread; any thread, the audio thread too (an atomic store and a
        wake-up without a lock). */
    void request() noexcept   { requested.store (true); wake.signal(); }

    /** Makes sure the refresh thread runs (after a handshake). */
    void start();
    void stop (int timeOutMs);

    /** One refresh on this thread (a foreground command on the control pipe). True when a snapshot came. */
    bool refreshNow();

    struct Published { bool any = false, programNamesChanged = false; };

    /** Gives the parameters the names of a finished refresh. Values that differ from what the host holds are
        reported to it as changes it can record, unless hostKnows (the values came with a state the host
        set itself): then they are taken as its own. any: there was a refresh to publish. Any thread. */
    Published publish (bool hostKnows = false);

    /** A program's name from the last refresh; empty before the first one. Any thread. */
    juce::String getProgramName (int index) const;
    /** The current program of the last refresh, or -1 before the first one. */
    int getCurrentProgram() const noexcept   { return currentProgram.load(); }

private:
    void run() override;
    bool fetch (juce::Thread* background);

    EngineLink& link;
    juce::AudioProcessor& processor;
    std::function<bool()> engineLinked;

    std::atomic<bool> requested { false }, ready { false };
    std::atomic<int> currentProgram { -1 };
    MWakeSignal wake;   // between refreshes the thread sleeps until one is asked for
    std::atomic<uint64_t> fetchesStarted { 0 };
    juce::CriticalSection lock;
    uint64_t newestTaken = 0;             // under lock: the ticket of the last snapshot taken in
    EngineSnapshot fresh;                 // under lock: the last snapshot not yet published
    juce::StringArray programNames;       // under programLock: what the host is told
    mutable juce::SpinLock programLock;
    juce::CriticalSection publishLock;    // one publication at a time
};

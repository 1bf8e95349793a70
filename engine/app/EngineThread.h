#pragma once

#include "wire/EngineChannel.h"

#include <juce_core/juce_core.h>

/** The engine's pipe threads. Each serves one pipe of the link; what else it needs of the engine it is
    given when it is made. */
class EngineThread : public juce::Thread
{
public:
    EngineThread (const juce::String& name, EngineChannel& served) : juce::Thread (name), channel (served) {}

protected:
    /** Ends the engine: a failed pipe operation leaves recovery to the shell, which restarts it. */
    void failLink();

    /** Waits for the next request byte, polling with timeOutMs (a time-out only waits again). False when
        the thread is told to exit or the pipe failed. */
    bool nextByte (uint8_t& byte, int timeOutMs);

    /** Moves the calling thread to real-time scheduling (SCHED_FIFO at realTimePriority) where the system
        allows it; where it does not, the thread keeps its priority, quietly. True when it was moved. */
    static bool scheduleInRealTime();
    static constexpr int realTimePriority = 70;

    /** Called when a serving loop ends: a loop that ended for any reason but being stopped broke the link. */
    void loopEnded();

    /** The pipe this thread serves; only this thread reads or writes it. */
    EngineChannel& channel;
};

/*
 * Gives the pipe threads their shared waiting, stopping and scheduling steps. A serving loop runs
 * on nextByte() until that returns false, then calls loopEnded(), which asks the application to
 * quit unless the thread was told to stop.
 */
#include "EngineThread.h"
#include "BridgeGUIApplication.h"

#include <pthread.h>
#include <sched.h>

void EngineThread::failLink()
{
    BridgeGUIApplication::requestQuit();
}

bool EngineThread::nextByte (uint8_t& byte, int timeOutMs)
{
    while (! threadShouldExit())
    {
        auto result = channel.read (&byte, 1, timeOutMs);

        if (result == EngineChannel::Result::ok)
            return true;
        if (result == EngineChannel::Result::failed)
            return false;
    }

    return false;
}

void EngineThread::loopEnded()
{
    // nextByte() returns false both for a stop and for a failed pipe; the exit flag tells them
    // apart.
    if (! threadShouldExit())
        failLink();
}

bool EngineThread::scheduleInRealTime()
{
    sched_param param {};
    param.sched_priority = juce::jlimit (sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO),
                                         realTimePriority);
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

/*
 * Sleeps on a wake signal between jobs; stopping sets the exit flag before signalling, so the
 * woken loop leaves instead of running the job again.
 */
#include "MTQThread.h"

MTQThread::MTQThread (const juce::String& threadName, std::function<void (MTQThread&)> jobToRun)
    : juce::Thread (threadName), job (std::move (jobToRun))
{
}

MTQThread::~MTQThread()
{
    stopAndJoin();
}

void MTQThread::stopAndJoin()
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (-1);
}

void MTQThread::run()
{
    while (! threadShouldExit())
    {
        wake.wait (-1);
        if (threadShouldExit())
            break;
        if (job)
            job (*this);
    }
}

#include "MTQThread.h"

MTQThread::MTQThread (const juce::String& threadName, std::function<void (MTQThread&)> jobToRun, int wakeIntervalMs)
    : juce::Thread (threadName), job (std::move (jobToRun)), wakeInterval (wakeIntervalMs)
{
}

MTQThread::~MTQThread()
{
    stopAndJoin();
}

void MTQThread::stopAndJoin()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void MTQThread::run()
{
    while (! threadShouldExit())
    {
        wait (wakeInterval);
        if (threadShouldExit())
            break;
        if (job)
            job (*this);
    }
}

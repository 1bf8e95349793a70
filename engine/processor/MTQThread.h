#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

/** A worker thread of the synthesizer processor ("MTQ" after the product's short name): the structural
    worker and the state-apply thread. Each time it is woken it runs its job once; destruction stops it and
    waits for the job in progress, so nothing the job touches goes away under it. */
class MTQThread : public juce::Thread
{
public:
    /** With a wake interval the job also runs that often (in ms) without being triggered, for work that is
        handed over by threads that must not wake it. */
    MTQThread (const juce::String& threadName, std::function<void (MTQThread&)> jobToRun, int wakeIntervalMs = -1);
    ~MTQThread() override;

    /** Wakes the thread to run the job once (it must have been started). */
    void trigger()   { notify(); }

    /** Asks the thread to end and waits for it however long the running job takes. */
    void stopAndJoin();

    void run() override;

    std::atomic<int> jobCode { 0 }, jobArg1 { 0 }, jobArg2 { 0 };

private:
    std::function<void (MTQThread&)> job;
    const int wakeInterval;

    JUCE_DECLARE_NON_COPYABLE (MTQThread)
};

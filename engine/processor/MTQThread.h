#pragma once

#include "platform/MWakeSignal.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

/** A worker thread of the synthesizer processor ("MTQ" after the product's short name): the structural
    worker and the state-apply thread. Each time it is woken it runs its job once, and between jobs it sleeps
    until woken; destruction stops it and waits for the job in progress, so nothing the job touches goes
    away under it. */
class MTQThread : public juce::Thread
{
public:
    MTQThread (const juce::String& threadName, std::function<void (MTQThread&)> jobToRun);
    ~MTQThread() override;

    /** Wakes the thread to run the job once (it must have been started, or a start runs it). Never locks,
        waits or allocates: the audio thread may call it. */
    void trigger() noexcept   { wake.signal(); }

    /** Asks the thread to end and waits for it however long the running job takes. */
    void stopAndJoin();

    void run() override;

    std::atomic<int> jobCode { 0 }, jobArg1 { 0 }, jobArg2 { 0 };

private:
    std::function<void (MTQThread&)> job;
    MWakeSignal wake;

    JUCE_DECLARE_NON_COPYABLE (MTQThread)
};

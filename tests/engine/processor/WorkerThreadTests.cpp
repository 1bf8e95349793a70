// The processor's worker threads end only after the job in progress has.
#include "MTQThread.h"

#include <gtest/gtest.h>
#include <thread>

TEST (WorkerThread, DestructionWaitsForTheRunningJob)
{
    std::atomic<bool> started { false }, finished { false }, release { false };
    std::thread releaser;
    {
        MTQThread thread ("test worker", [&] (MTQThread&) {
            started = true;
            while (! release)
                juce::Thread::sleep (1);
            finished = true;
        });
        ASSERT_TRUE (thread.startThread());
        thread.trigger();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! started && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        ASSERT_TRUE (started);

        releaser = std::thread ([&] { juce::Thread::sleep (50); release = true; });
    }
    releaser.join();
    EXPECT_TRUE (finished) << "the thread object went away while its job still ran";
}

TEST (WorkerThread, RunsOncePerTriggerAndStopsWhenIdle)
{
    std::atomic<int> runs { 0 };
    MTQThread thread ("test worker", [&] (MTQThread& t) { t.jobArg1 = ++runs; });
    ASSERT_TRUE (thread.startThread());
    thread.trigger();

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (runs.load() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    EXPECT_EQ (runs.load(), 1);
    EXPECT_EQ (thread.jobArg1.load(), 1);
    thread.stopAndJoin();
    EXPECT_FALSE (thread.isThreadRunning());
}

// The wake-up any thread (the audio thread too) gives a sleeping worker: none is lost, several before a
// wait wake it once, and what was handed over before a signal is seen after the wait.
#include "platform/MWakeSignal.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

TEST (WakeSignal, KeepsASignalGivenBeforeTheWaitAndFoldsSeveralIntoOne)
{
    MWakeSignal wake;
    EXPECT_FALSE (wake.wait (0)) << "nothing signalled";
    EXPECT_FALSE (wake.wait (30)) << "a time-out passes without a signal";

    wake.signal();
    EXPECT_TRUE (wake.wait (0)) << "a signal before the wait is kept";
    EXPECT_FALSE (wake.wait (0)) << "and taken by the wait";

    for (int i = 0; i < 5; ++i)
        wake.signal();
    EXPECT_TRUE (wake.wait (0));
    EXPECT_FALSE (wake.wait (0)) << "several signals before one wait wake it once";
}

TEST (WakeSignal, AWaiterWithoutTimeOutSeesEveryHandOverOfAnotherThread)
{
    // The waiter takes the counter after each wake; every increment must be seen by a later wake, however
    // the two threads interleave, or the waiter would sleep forever with work left.
    MWakeSignal wake;
    std::atomic<int> handedOver { 0 }, seen { 0 };
    constexpr int count = 20000;

    std::thread waiter ([&] {
        while (seen.load() < count)
        {
            wake.wait (-1);
            seen.store (handedOver.load());
        }
    });
    for (int i = 0; i < count; ++i)
    {
        handedOver.fetch_add (1);
        wake.signal();
    }
    waiter.join();   // returns only if the last hand-over woke the waiter
    EXPECT_EQ (seen.load(), count);
}

// The timer that ticks from the message loop's own poll: its callbacks come on the message thread, never
// before the interval, stop at once (also from inside a callback, as a watchdog that re-arms itself does),
// and a tick that was ready when the timer stopped or went is never delivered.
#include "platform/MMessageThreadTimer.h"
#include "tests/support/WaitFor.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
    struct CountingTimer : MMessageThreadTimer
    {
        std::function<void()> onTick;
        int ticks = 0;
        bool allOnMessageThread = true;

        void timerCallback() override
        {
            ++ticks;
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            if (onTick)
                onTick();
        }
    };

    void pumpFor (int ms)   { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
}

TEST (MessageThreadTimer, TicksOnTheMessageThreadAndNeverBeforeItsInterval)
{
    CountingTimer timer;
    EXPECT_FALSE (timer.isTimerRunning());

    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration firstAfter {};
    timer.onTick = [&] { if (timer.ticks == 1) firstAfter = std::chrono::steady_clock::now() - started; };
    timer.startTimer (30);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 30);

    ASSERT_TRUE (waitFor ([&] { return timer.ticks >= 3; })) << "it goes on ticking without being restarted";
    EXPECT_TRUE (timer.allOnMessageThread);
    EXPECT_GE (firstAfter, std::chrono::milliseconds (30));
    timer.stopTimer();
}

TEST (MessageThreadTimer, StopsAtOnceAlsoWhenItRestartsItselfInItsCallback)
{
    // As the engine's watchdog does: each tick stops the timer and starts it again, until it stays stopped.
    CountingTimer timer;
    timer.onTick = [&] {
        timer.stopTimer();
        if (timer.ticks < 3)
            timer.startTimer (10);
    };
    timer.startTimer (10);

    ASSERT_TRUE (waitFor ([&] { return timer.ticks >= 3; }));
    EXPECT_FALSE (timer.isTimerRunning());
    pumpFor (150);
    EXPECT_EQ (timer.ticks, 3) << "no tick after the last stop";
}

TEST (MessageThreadTimer, ATickThatWasDueWhenItStoppedOrWentIsNotDelivered)
{
    auto timer = std::make_unique<CountingTimer>();
    int ticks = 0;
    timer->onTick = [&] { ++ticks; };

    // The tick falls due while the message thread is busy here; the loop finds it only after the stop.
    timer->startTimer (1);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    timer->stopTimer();
    pumpFor (100);
    EXPECT_EQ (ticks, 0);

    timer->startTimer (1);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    timer.reset();
    pumpFor (100);
    EXPECT_EQ (ticks, 0);
}

#pragma once

#include <memory>

/** A timer whose callback runs on the message thread, as the framework's Timer does, for a program that runs
    the framework's own message loop (the engine). Its ticks come from a timer descriptor in that loop's poll,
    so a tick wakes the message thread once and nothing else. The framework's Timer wakes its timer thread,
    posts a message that wakes the message thread and waits for the callbacks under locks the two threads
    then contend for: several wake-ups of both threads per tick, which a timer that never stops (a watchdog)
    pays all the time.

    Not for plug-ins: a host's run loop serves registered descriptors only while it runs for the plug-in.
    Where no timer descriptor can be had, it falls back to the framework's Timer.

    All calls on the message thread. */
class MMessageThreadTimer
{
public:
    MMessageThreadTimer();
    virtual ~MMessageThreadTimer();

    virtual void timerCallback() = 0;

    /** Starts (or restarts) the timer: the first callback after intervalMs, then every intervalMs. */
    void startTimer (int intervalMs);
    void stopTimer();
    bool isTimerRunning() const noexcept   { return intervalMs > 0; }
    int getTimerInterval() const noexcept  { return intervalMs; }

private:
    struct Source;     // the descriptor and its callback, which a loop may still hold after this goes
    struct Fallback;
    std::shared_ptr<Source> source;
    std::unique_ptr<Fallback> fallback;
    int intervalMs = 0;

    MMessageThreadTimer (const MMessageThreadTimer&) = delete;
    MMessageThreadTimer& operator= (const MMessageThreadTimer&) = delete;
};

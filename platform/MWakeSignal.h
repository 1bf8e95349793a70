#pragma once

#include <atomic>
#include <semaphore.h>

/** Wakes one waiting thread. Any thread may signal, the audio thread too: signalling never locks, waits or
    allocates (a semaphore post, and that only when no wake-up is pending already). Signals given while no
    one waits are kept, so a wake-up is never lost; several of them before the wait wake it once. */
class MWakeSignal
{
public:
    MWakeSignal() noexcept;
    ~MWakeSignal();

    void signal() noexcept;

    /** Waits for a signal, at most timeOutMs (< 0: without a time-out); true when one came. The signal is
        taken before this returns, so what was handed over before the signal is seen after it. One waiter. */
    bool wait (int timeOutMs) noexcept;

private:
    sem_t semaphore;
    std::atomic<bool> pending { false };

    MWakeSignal (const MWakeSignal&) = delete;
    MWakeSignal& operator= (const MWakeSignal&) = delete;
};

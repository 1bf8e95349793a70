#include "MWakeSignal.h"
#include "MMonotonicClock.h"

#include <cerrno>
#include <ctime>

MWakeSignal::MWakeSignal() noexcept
{
    sem_init (&semaphore, 0, 0);
}

MWakeSignal::~MWakeSignal()
{
    sem_destroy (&semaphore);
}

void MWakeSignal::signal() noexcept
{
    if (! pending.exchange (true, std::memory_order_acq_rel))
        sem_post (&semaphore);
}

bool MWakeSignal::wait (int timeOutMs) noexcept
{
    const int64_t endMs = timeOutMs >= 0 ? MMonotonicClock::nowMs() + timeOutMs : 0;
    const timespec end { (time_t) (endMs / 1000), (long) (endMs % 1000) * 1000000L };

    for (;;)
    {
        const int result = timeOutMs < 0 ? sem_wait (&semaphore) : sem_clockwait (&semaphore, CLOCK_MONOTONIC, &end);
        if (result == 0)
            break;
        if (errno != EINTR)
            return false;
    }

    // Cleared before the waiter looks at what was handed over: a signal from now on posts again. An exchange,
    // so it acquires what every signal before it handed over.
    pending.exchange (false, std::memory_order_acq_rel);
    return true;
}

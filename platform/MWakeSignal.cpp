#include "MWakeSignal.h"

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
    timespec end {};
    if (timeOutMs >= 0)
    {
        clock_gettime (CLOCK_MONOTONIC, &end);
        end.tv_sec += timeOutMs / 1000;
        end.tv_nsec += (long) (timeOutMs % 1000) * 1000000L;
        if (end.tv_nsec >= 1000000000L)
        {
            end.tv_sec += 1;
            end.tv_nsec -= 1000000000L;
        }
    }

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

#include "MFutex.h"

#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    uint32_t* address (std::atomic<uint32_t>& word) noexcept
    {
        return reinterpret_cast<uint32_t*> (&word);
    }
}

void MFutex::wait (std::atomic<uint32_t>& word, uint32_t expected, int timeOutMs) noexcept
{
    // A relative time-out, which FUTEX_WAIT measures on the monotonic clock. The system call's own record:
    // two longs on either width, whatever width time_t has in this build.
    struct { long seconds, nanoseconds; } t { (long) (timeOutMs / 1000), (long) (timeOutMs % 1000) * 1000000L };
    syscall (SYS_futex, address (word), FUTEX_WAIT, expected, &t, nullptr, 0);
}

void MFutex::wakeAll (std::atomic<uint32_t>& word) noexcept
{
    syscall (SYS_futex, address (word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

#pragma once

#include <climits>
#include <cstdint>
#include <ctime>

/** CLOCK_MONOTONIC in 64 bits, so time-outs survive clock changes and never wrap. */
namespace MMonotonicClock
{
    inline int64_t nowMs() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (int64_t) t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    inline int64_t nowUs() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (int64_t) t.tv_sec * 1000000 + t.tv_nsec / 1000;
    }

    /** A time-out in milliseconds (< 0: none) turned into a fixed point in time. */
    class Deadline
    {
    public:
        explicit Deadline (int timeOutMs) noexcept
            : end (timeOutMs < 0 ? -1 : nowMs() + timeOutMs) {}

        /** Milliseconds left for poll(): -1 without a time-out, 0 once it has passed. */
        int remainingMs() const noexcept
        {
            if (end < 0)
                return -1;
            const int64_t left = end - nowMs();
            return left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : (int) left);
        }

    private:
        int64_t end;
    };
}

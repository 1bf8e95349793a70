#pragma once

#include <atomic>
#include <cstdint>

/** Futex waits and wake-ups on a 32-bit word that two processes share (a page both have mapped): the
    process-shared kind, never the private one, whose key is the address in one process only. */
namespace MFutex
{
    static_assert (sizeof (std::atomic<uint32_t>) == sizeof (uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
                   "a futex word is a plain 32-bit word in the shared page");

    /** Sleeps while the word holds expected, at most timeOutMs (>= 0), or until a wake-up. Returns at once
        when the word holds another value. Spurious returns happen: the caller looks again. */
    void wait (std::atomic<uint32_t>& word, uint32_t expected, int timeOutMs) noexcept;

    /** Wakes every thread sleeping on the word, in any process. */
    void wakeAll (std::atomic<uint32_t>& word) noexcept;
}

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

/** One direction of a shared-memory pipe: a single-producer, single-consumer byte ring whose control words
    and bytes lie in memory two processes share.

    Indices count bytes ever moved (modulo 2^32; the capacity is a power of two below that), so the ring
    never needs a spare byte. A write that finds the ring empty starts again at its first byte, leaving the
    rest of the lap unused (the skip): a request and its reply then always lie in the same few pages, which
    stay warm and are all the memory the ring ever takes.

    The words come from another process and may hold anything: every index and count read from them is checked
    against the ring's bounds, and one that is outside them breaks the ring (put and take return -1), never
    an access outside it. Each end keeps its own index privately and only publishes it. */
class MSharedRing
{
public:
    /** The control words, in the shared memory. Only 32-bit words, at fixed offsets: one layout in 32- and
        64-bit builds. Each end's words are on a cache line of their own. */
    struct Control
    {
        // Written by the writer.
        alignas (64) std::atomic<uint32_t> writeIndex;
        std::atomic<uint32_t> skipFrom, skipTo;   // [skipFrom, skipTo) holds no bytes; equal: no skip
        std::atomic<uint32_t> dataSignal;         // futex word the reader sleeps on; changed to wake it
        std::atomic<uint32_t> writerSleeping;     // the writer sleeps on roomSignal
        // Written by the reader.
        alignas (64) std::atomic<uint32_t> readIndex;
        std::atomic<uint32_t> roomSignal;         // futex word the writer sleeps on
        std::atomic<uint32_t> readerSleeping;
    };

    static_assert (sizeof (Control) == 128, "the control words' layout is part of the shared file's format");

    MSharedRing() = default;

    /** Takes over the ring at control and data (capacity bytes, a power of two). The end's own index is
        taken from the words as they are. */
    void attach (Control* control, uint8_t* data, uint32_t capacity) noexcept;
    void detach() noexcept;
    bool isAttached() const noexcept   { return control != nullptr; }

    /** Writer: puts up to numBytes, as many as there is room for; returns how many (0: full), or -1 when the
        words are broken. Wakes a sleeping reader. */
    int put (const void* source, uint32_t numBytes) noexcept;

    /** Reader: takes up to maxBytes of what has arrived; returns how many (0: none), or -1 when the words
        are broken. Wakes a sleeping writer. */
    int take (void* dest, uint32_t maxBytes) noexcept;

    /** Reader: true when bytes wait (or the words are broken, which take then reports). */
    bool hasData() const noexcept;
    /** Writer: true when there is room for a byte (or the words are broken, which put then reports). */
    bool hasRoom() const noexcept;

    /** Sleeps until bytes arrive (reader) or room is made (writer), at most timeOutMs, or until wake() or
        a wake-up from the other end; returns at once when there is already something to do. A bounded
        sleep: the caller looks at the peer between them. */
    void waitForData (int timeOutMs) noexcept;
    void waitForRoom (int timeOutMs) noexcept;

    /** Wakes both ends' sleepers, here and in the other process, for them to look again (a close). */
    void wakeAll() noexcept;

    Control* getControl() const noexcept   { return control; }

private:
    Control* control = nullptr;
    uint8_t* data = nullptr;
    uint32_t capacity = 0, mask = 0;

    // The writer's own copies of what it published; the reader's own index.
    uint32_t writeIndex = 0, skipFrom = 0, skipTo = 0;
    uint32_t readIndex = 0;
};

// RemoteInputRing: the queue of input events between the input-pipe thread and the editor's replay.
#pragma once

#include "engine/link/RemoteInputEvent.h"

#include <atomic>
#include <cstdint>

/** 1024 input events between one writer (the input-pipe thread) and one reader (the replay on the message
    thread), without a lock. Each side writes only its own index: the writer never passes the reader (an event
    that finds 1023 unread ones is dropped, never written over one still unread), and emptying the ring
    moves the read index up to the write index. */
class RemoteInputRing
{
public:
    static constexpr int size = 1024;
    static constexpr int capacity = size - 1;

    /** The writer: queues one event; false (and the event dropped) when 1023 are unread. */
    bool push (const RemoteInputEvent& event) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto next = (int16_t) ((w + 1) % size);
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        events[w] = event;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** The reader: takes the oldest event; false when none is waiting. */
    bool pop (RemoteInputEvent& event) noexcept
    {
        const auto r = readIndex.load (std::memory_order_relaxed);
        if (r == writeIndex.load (std::memory_order_acquire))
            return false;

        event = events[r];
        readIndex.store ((int16_t) ((r + 1) % size), std::memory_order_release);
        return true;
    }

    /** The reader: drops every waiting event. */
    void discardAll() noexcept
    {
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

    int getNumWaiting() const noexcept
    {
        return (writeIndex.load() - readIndex.load() + size) % size;
    }

private:
    RemoteInputEvent events[size];
    std::atomic<int16_t> writeIndex { 0 }, readIndex { 0 };
};

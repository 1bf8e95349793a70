#pragma once

#include "ProcessingJob.h"

#include <array>
#include <atomic>
#include <cstddef>

/** The bounded queue of structural jobs waiting for the worker, in the order they were queued. Any number
    of threads add, one takes. Adding never waits and never allocates when the job carries no bytes or
    texts, so the audio thread can queue a program change; a full queue refuses the job instead. */
class MProcessingJobQueue
{
public:
    static constexpr size_t capacity = 64;

    MProcessingJobQueue() noexcept;

    /** Moves the job in at the back; false (the job untouched) when the queue is full. */
    bool tryPush (ProcessingJob& job) noexcept;

    /** Moves the front job out into job; false when the queue is empty. One consumer only. */
    bool tryPop (ProcessingJob& job) noexcept;

    bool isEmpty() const noexcept;

private:
    static_assert ((capacity & (capacity - 1)) == 0, "the cell index is a mask of the position");

    // Each cell's sequence number tells producers and the consumer whose turn the cell is.
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        ProcessingJob job;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };

    JUCE_DECLARE_NON_COPYABLE (MProcessingJobQueue)
};

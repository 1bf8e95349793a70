/*
 * A ring of cells passed between producers and consumer by sequence numbers. The cell for position
 * p is free to push when its sequence is p, ready to pop at p + 1, and free for the next lap at p
 * + 64. Producers race for a position with a compare-exchange, while the one consumer simply
 * advances its own.
 */
#include "MProcessingJobQueue.h"

MProcessingJobQueue::MProcessingJobQueue() noexcept
{
    for (size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

bool MProcessingJobQueue::tryPush (ProcessingJob& job) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);
    for (;;)
    {
        auto& cell = cells[position & (capacity - 1)];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

        if (difference == 0)
        {
            // A failed exchange reloads position, so the loop tries again with another cell.
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                // The consumer left the cell empty, so this swaps nothing that needs freeing.
                cell.job = std::move (job);
                // Release after the move, so a consumer that sees this number also sees the whole
                // job.
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            // Full: with 64 jobs waiting, position 64 finds cell 0 still at sequence 1, a
            // difference of -63.
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool MProcessingJobQueue::tryPop (ProcessingJob& job) noexcept
{
    const auto position = dequeuePosition.load (std::memory_order_relaxed);
    auto& cell = cells[position & (capacity - 1)];
    const auto sequence = cell.sequence.load (std::memory_order_acquire);
    if ((std::ptrdiff_t) sequence - (std::ptrdiff_t) (position + 1) < 0)
        return false;

    dequeuePosition.store (position + 1, std::memory_order_relaxed);
    job = std::move (cell.job);
    cell.job = ProcessingJob();   // empty again before a producer (perhaps the audio thread) moves into it
    cell.sequence.store (position + capacity, std::memory_order_release);
    return true;
}

bool MProcessingJobQueue::isEmpty() const noexcept
{
    const auto position = dequeuePosition.load (std::memory_order_relaxed);
    const auto& cell = cells[position & (capacity - 1)];
    return (std::ptrdiff_t) cell.sequence.load (std::memory_order_acquire) - (std::ptrdiff_t) (position + 1) < 0;
}

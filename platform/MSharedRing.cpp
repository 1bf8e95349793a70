#include "MSharedRing.h"
#include "MFutex.h"

#include <cstring>

namespace
{
    /** Publishes an end's index, then wakes the other end if it sleeps. The index is stored before the look
        at the sleeper's flag, which the sleeper sets before its last look at the index: either it sees the
        new index, or this sees it asleep. */
    void publish (std::atomic<uint32_t>& index, uint32_t value, std::atomic<uint32_t>& sleeping,
                  std::atomic<uint32_t>& signal) noexcept
    {
        index.store (value, std::memory_order_seq_cst);
        if (sleeping.load (std::memory_order_seq_cst) != 0)
        {
            signal.fetch_add (1, std::memory_order_seq_cst);
            MFutex::wakeAll (signal);
        }
    }

    /** n bytes between a flat buffer and a ring of capacity bytes from offset at, across its end. */
    void copyIntoRing (uint8_t* ring, uint32_t capacity, uint32_t at, const void* source, uint32_t n) noexcept
    {
        const uint32_t first = n < capacity - at ? n : capacity - at;
        std::memcpy (ring + at, source, first);
        std::memcpy (ring, static_cast<const uint8_t*> (source) + first, n - first);
    }

    void copyFromRing (const uint8_t* ring, uint32_t capacity, uint32_t at, void* dest, uint32_t n) noexcept
    {
        const uint32_t first = n < capacity - at ? n : capacity - at;
        std::memcpy (dest, ring + at, first);
        std::memcpy (static_cast<uint8_t*> (dest) + first, ring, n - first);
    }
}

void MSharedRing::attach (Control* c, uint8_t* d, uint32_t bytes) noexcept
{
    control = c;
    data = d;
    capacity = bytes;
    mask = bytes - 1;
    writeIndex = c->writeIndex.load (std::memory_order_acquire);
    skipFrom = c->skipFrom.load (std::memory_order_relaxed);
    skipTo = c->skipTo.load (std::memory_order_relaxed);
    readIndex = c->readIndex.load (std::memory_order_acquire);
}

void MSharedRing::detach() noexcept
{
    control = nullptr;
    data = nullptr;
    capacity = mask = 0;
}

int MSharedRing::put (const void* source, uint32_t numBytes) noexcept
{
    const uint32_t read = control->readIndex.load (std::memory_order_acquire);

    // Where the reader really is: past the skip once it has come to it.
    uint32_t from = read;
    if (skipTo != skipFrom)
    {
        if (read == skipFrom)
        {
            from = skipTo;
        }
        else
        {
            // The reader has gone past: the skip is spent. Forgotten with one store, so a reader never sees
            // half of it.
            skipTo = skipFrom;
            control->skipTo.store (skipTo, std::memory_order_relaxed);
        }
    }

    uint32_t used = writeIndex - from;
    if (used > capacity)
        return -1;

    if (numBytes == 0)
        return 0;

    // An empty ring: this write starts again at the first byte, and the rest of the lap is skipped.
    if (used == 0 && (writeIndex & mask) != 0)
    {
        skipFrom = writeIndex;
        skipTo = writeIndex + (capacity - (writeIndex & mask));
        control->skipFrom.store (skipFrom, std::memory_order_relaxed);
        control->skipTo.store (skipTo, std::memory_order_relaxed);
        writeIndex = skipTo;
    }

    const uint32_t n = numBytes < capacity - used ? numBytes : capacity - used;
    if (n == 0)
        return 0;

    copyIntoRing (data, capacity, writeIndex & mask, source, n);
    writeIndex += n;
    publish (control->writeIndex, writeIndex, control->readerSleeping, control->dataSignal);
    return (int) n;
}

int MSharedRing::take (void* dest, uint32_t maxBytes) noexcept
{
    const uint32_t written = control->writeIndex.load (std::memory_order_acquire);
    uint32_t available = written - readIndex;
    if (available == 0 || maxBytes == 0)
        return 0;

    // A skip is read after the index that published it (acquire), so it is the one that goes with it.
    const uint32_t from = control->skipFrom.load (std::memory_order_relaxed);
    const uint32_t to = control->skipTo.load (std::memory_order_relaxed);
    if (readIndex == from && to != from)
    {
        const uint32_t gap = to - from;
        if (gap >= capacity || gap >= available || (to & mask) != 0)
            return -1;
        readIndex = to;
        available -= gap;
    }

    if (available > capacity)
        return -1;

    const uint32_t n = maxBytes < available ? maxBytes : available;
    copyFromRing (data, capacity, readIndex & mask, dest, n);
    readIndex += n;
    publish (control->readIndex, readIndex, control->writerSleeping, control->roomSignal);
    return (int) n;
}

bool MSharedRing::hasData() const noexcept
{
    return control->writeIndex.load (std::memory_order_seq_cst) != readIndex;
}

bool MSharedRing::hasRoom() const noexcept
{
    const uint32_t read = control->readIndex.load (std::memory_order_seq_cst);
    const uint32_t from = skipTo != skipFrom && read == skipFrom ? skipTo : read;
    return writeIndex - from != capacity;
}

void MSharedRing::waitForData (int timeOutMs) noexcept
{
    control->readerSleeping.store (1, std::memory_order_seq_cst);
    const uint32_t signal = control->dataSignal.load (std::memory_order_seq_cst);
    if (! hasData())
        MFutex::wait (control->dataSignal, signal, timeOutMs);
    control->readerSleeping.store (0, std::memory_order_relaxed);
}

void MSharedRing::waitForRoom (int timeOutMs) noexcept
{
    control->writerSleeping.store (1, std::memory_order_seq_cst);
    const uint32_t signal = control->roomSignal.load (std::memory_order_seq_cst);
    if (! hasRoom())
        MFutex::wait (control->roomSignal, signal, timeOutMs);
    control->writerSleeping.store (0, std::memory_order_relaxed);
}

void MSharedRing::wakeAll() noexcept
{
    control->dataSignal.fetch_add (1, std::memory_order_seq_cst);
    control->roomSignal.fetch_add (1, std::memory_order_seq_cst);
    MFutex::wakeAll (control->dataSignal);
    MFutex::wakeAll (control->roomSignal);
}

/*
 * Keeps a short, ordered list of packed states under a spin lock. Adding packs first and then
 * appends; reading copies a shared pointer under the lock and unpacks after releasing it. An
 * upload takes the newest state with its serial and reports back with that serial, which is how
 * repeated quick uploads get an entry held back.
 */
#include "StateCache.h"

namespace
{
    /** The fastest level: a bank's zeros and repeats shrink to about a hundredth even so, in a few
        milliseconds of the host's thread. */
    constexpr int packLevel = 1;
}

std::shared_ptr<const StateCache::Packed> StateCache::pack (const void* data, size_t numBytes)
{
    auto packed = std::make_shared<Packed>();
    packed->originalSize = numBytes;
    {
        // The inner scope matters: the streams must be destroyed before the size is read below, as
        // the memory stream trims its block to the bytes written only when it finishes.
        juce::MemoryOutputStream out (packed->bytes, false);
        juce::GZIPCompressorOutputStream zip (out, packLevel);
        zip.write (data, numBytes);
        zip.flush();
    }
    packed->compressed = packed->bytes.getSize() < numBytes;
    if (! packed->compressed)
        packed->bytes.replaceAll (data, numBytes);
    return packed;
}

StateCache::State StateCache::unpack (const std::shared_ptr<const Packed>& packed)
{
    if (packed == nullptr)
        return nullptr;
    if (! packed->compressed)
        return std::make_shared<const juce::MemoryBlock> (packed->bytes);

    auto state = std::make_shared<juce::MemoryBlock> (packed->originalSize);
    juce::MemoryInputStream in (packed->bytes, false);
    juce::GZIPDecompressorInputStream unzip (in);
    const auto got = unzip.read (state->getData(), packed->originalSize);
    // Our own bytes, packed in this process: they unpack whole, or not at all (no memory for it).
    if (got < 0 || (size_t) got != packed->originalSize)
        return nullptr;
    return state;
}

size_t StateCache::heldBytes() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    size_t total = 0;
    for (const auto& e : entries)
        total += e.state->bytes.getSize();
    return total;
}

void StateCache::add (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return;

    // Packed before the lock is taken: the lock only guards the list.
    auto state = pack (data, numBytes);

    const juce::SpinLock::ScopedLockType sl (lock);
    // Dropping first keeps the list at five: a sixth state pushes out the first. A new entry
    // starts uncounted and not held back, even if its bytes equal an older one's.
    if ((int) entries.size() >= maxEntries)
        entries.erase (entries.begin());

    entries.push_back ({ std::move (state), nextSerial++ });
}

int StateCache::size() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return (int) entries.size();
}

StateCache::State StateCache::getNewest() const
{
    std::shared_ptr<const Packed> newest;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (! entries.empty())
            newest = entries.back().state;
    }
    return unpack (newest);
}

bool StateCache::isNewestHeldBack() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return ! entries.empty() && entries.back().heldBack;
}

juce::int64 StateCache::takeNewestForUpload (State& state) const
{
    std::shared_ptr<const Packed> newest;
    juce::int64 serial = -1;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (! entries.empty() && ! entries.back().heldBack)
        {
            // Pointer and serial are read under one lock, so they belong together, and the pointer
            // keeps the bytes alive if the entry is dropped meanwhile.
            newest = entries.back().state;
            serial = entries.back().serial;
        }
    }
    state = unpack (newest);
    return state != nullptr ? serial : -1;
}

void StateCache::uploadSucceeded (juce::int64 serial, juce::int64 nowMs, juce::int64 lastUploadMs)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto& e : entries)
    {
        // Matched by serial, as newer states may have arrived during the upload; if the entry has
        // been dropped, nothing is counted.
        if (e.serial != serial)
            continue;

        // Every upload counts, but only a quick one can hold back: with uploads 5 s apart, counts
        // 1 to 4 pass and the fifth sets the mark. A gap of exactly 20000 ms is not quick.
        ++e.resendCount;
        if (lastUploadMs != 0 && nowMs - lastUploadMs < quickResendMs && e.resendCount > maxQuickResends)
            e.heldBack = true;
        return;
    }
}

#include "StateCache.h"

void StateCache::add (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return;

    // The copy is made before the lock is taken: the lock only guards the list.
    auto state = std::make_shared<const juce::MemoryBlock> (data, numBytes);

    const juce::SpinLock::ScopedLockType sl (lock);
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
    const juce::SpinLock::ScopedLockType sl (lock);
    return entries.empty() ? nullptr : entries.back().state;
}

bool StateCache::isNewestHeldBack() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return ! entries.empty() && entries.back().heldBack;
}

juce::int64 StateCache::takeNewestForUpload (State& state) const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (entries.empty() || entries.back().heldBack)
    {
        state = nullptr;
        return -1;
    }

    state = entries.back().state;
    return entries.back().serial;
}

void StateCache::uploadSucceeded (juce::int64 serial, juce::int64 nowMs, juce::int64 lastUploadMs)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto& e : entries)
    {
        if (e.serial != serial)
            continue;

        ++e.resendCount;
        if (lastUploadMs != 0 && nowMs - lastUploadMs < quickResendMs && e.resendCount > maxQuickResends)
            e.heldBack = true;
        return;
    }
}

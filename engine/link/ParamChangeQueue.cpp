/*
 * Collects parameter changes under a spin lock and hands them over by swapping vectors. When
 * coalescing, slotOfIndex leads from an index to its entry in pending, so the code that empties
 * pending must also reset the slots of the entries it held.
 */
#include "ParamChangeQueue.h"

ParamChangeQueue::ParamChangeQueue (int numIndicesToCoalesce, size_t reserve)
    : numCoalesced (juce::jmax (0, numIndicesToCoalesce))
{
    pending.reserve (numCoalesced > 0 ? (size_t) numCoalesced : reserve);
    slotOfIndex.assign ((size_t) numCoalesced, -1);
}

void ParamChangeQueue::append (EngineParamChange change)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (numCoalesced == 0)
    {
        pending.push_back (change);
        return;
    }

    if (change.index < 0 || change.index >= numCoalesced)
        return;

    auto& slot = slotOfIndex[(size_t) change.index];

    if (slot >= 0)
    {
        // The entry keeps its place in the order: 5 = 0.1, 7 = 0.2, 5 = 0.3 leaves 5 = 0.3, then 7
        // = 0.2.
        pending[(size_t) slot].value = change.value;
        return;
    }

    slot = (int32_t) pending.size();
    pending.push_back (change);
}

void ParamChangeQueue::takeAll (std::vector<EngineParamChange>& out)
{
    out.clear();
    const juce::SpinLock::ScopedLockType sl (lock);
    out.swap (pending);

    // Done before the lock is released: a slot still holding its old position would send the next
    // append into an entry that is gone.
    for (auto& c : out)
        if (numCoalesced > 0)
            slotOfIndex[(size_t) c.index] = -1;

    // The swapped-in vector is the caller's previous one, cleared: capacity circulates, nothing allocates.
    pending.clear();
}

void ParamChangeQueue::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto& c : pending)
        if (numCoalesced > 0)
            slotOfIndex[(size_t) c.index] = -1;

    pending.clear();
}

size_t ParamChangeQueue::size() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return pending.size();
}

/*
 * Learns which controller drives which parameter, and turns a block's controller messages into
 * parameter changes. While armed, the two halves of an entry arrive separately through
 * parameterChanged and captureControllers, and whichever finds both present stores the entry and
 * disarms. The lock guards the list and the learning state together.
 */
#include "MidiLearn.h"

MidiLearn::MidiLearn()
{
    // Lets the first 64 entries be stored without allocating while the lock is held.
    entries.reserve (64);
}

void MidiLearn::arm()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // -1 stands for "not captured yet"; both are reset so a half from an earlier attempt cannot
    // complete the new entry.
    learnCc = -1;
    learnParam = -1;
    armed = true;
}

bool MidiLearn::isArmed() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return armed;
}

// The caller must already hold the lock; taking it here would hang, as a SpinLock is not
// re-entrant.
void MidiLearn::completeIfBothCaptured()
{
    if (learnCc != -1 && learnParam != -1)
    {
        entries.push_back ({ learnParam, learnCc });
        armed = false;
    }
}

void MidiLearn::parameterChanged (int parameterIndex)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (! armed || parameterIndex < 0)
        return;

    // Until a controller arrives the latest change wins: parameters 3 and then 7, followed by
    // controller 74, give the entry { 7, 74 }.
    learnParam = parameterIndex;
    completeIfBothCaptured();
}

void MidiLearn::captureControllers (const juce::MidiBuffer& midi)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (! armed)
        return;

    for (const auto meta : midi)
    {
        const auto message = meta.getMessage();
        if (! message.isController())
            continue;

        // With no parameter captured yet, each controller replaces the one before, so the last of
        // the block is kept.
        learnCc = message.getControllerNumber();
        completeIfBothCaptured();
        if (! armed)
            return;   // the first controller completes the entry; later ones are not learned
    }
}

void MidiLearn::changesFor (const juce::MidiBuffer& midi, std::vector<Change>& out) const
{
    out.clear();
    // Space is reserved before the lock is taken, so other threads do not wait for an allocation.
    if (out.capacity() < maxChangesPerBlock)
        out.reserve (maxChangesPerBlock);

    const juce::SpinLock::ScopedLockType sl (lock);
    if (entries.empty())
        return;

    for (const auto meta : midi)
    {
        const auto message = meta.getMessage();
        if (! message.isController())
            continue;

        const int cc = message.getControllerNumber();
        // Maps 0..127 to 0..1: 127 gives 1.0 and 64 gives about 0.504.
        const float value = (float) message.getControllerValue() / 127.0f;

        for (const auto& e : entries)
            if (e.ccNumber == cc && out.size() < maxChangesPerBlock)
                out.push_back ({ e.parameterIndex, value });
    }
}

std::vector<MidiLearnEntry> MidiLearn::getEntries() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Returns a copy, so callers can walk the list without the lock while other threads change it.
    return entries;
}

size_t MidiLearn::size() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return entries.size();
}

void MidiLearn::append (const std::vector<MidiLearnEntry>& more)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    entries.insert (entries.end(), more.begin(), more.end());
}

void MidiLearn::replace (const std::vector<MidiLearnEntry>& list)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    entries.assign (list.begin(), list.end());
}

void MidiLearn::removeAll()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    entries.clear();
}

bool MidiLearn::remove (int i)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (! juce::isPositiveAndBelow (i, (int) entries.size()))
        return false;

    entries.erase (entries.begin() + i);
    return true;
}

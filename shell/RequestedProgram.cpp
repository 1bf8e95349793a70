/*
 * Lets a host's program request stand in for the engine's answer until the two agree or boundMs
 * has passed.
 */
#include "RequestedProgram.h"

void RequestedProgram::requested (int index, juce::int64 nowMs)
{
    const juce::SpinLock::ScopedLockType l (lock);
    pending = index;
    last = index;
    since = nowMs;
}

int RequestedProgram::reported (int engineProgram, juce::int64 nowMs)
{
    const juce::SpinLock::ScopedLockType l (lock);

    // With 5 requested at 1000 ms, an answer of 3 still gives 5 at 10999 ms, but 3 at 11000 ms.
    if (pending >= 0 && engineProgram != pending && nowMs - since < boundMs)
        return pending;

    pending = -1;
    last = engineProgram;
    return last;
}

int RequestedProgram::lastKnown() const
{
    const juce::SpinLock::ScopedLockType l (lock);
    return last;
}

void RequestedProgram::forget()
{
    const juce::SpinLock::ScopedLockType l (lock);
    pending = -1;
}

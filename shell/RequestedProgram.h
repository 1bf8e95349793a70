#pragma once

#include <juce_core/juce_core.h>

/** The program a host asked for, reported until the engine plays it. The engine applies a program change as
    a job of its own, so a read right after the request may still find the previous program there; a host
    reading back what it has just set must see its own program. The engine's answer counts again once it is
    the requested program, or after a bound (a request the engine never took, or a later change of its own). */
class RequestedProgram
{
public:
    static constexpr juce::int64 boundMs = 10000;

    /** The host asked for a program. */
    void requested (int index, juce::int64 nowMs);

    /** The program to report, given the engine's answer. */
    int reported (int engineProgram, juce::int64 nowMs);

    /** A state replaced the programs: a request from before it no longer stands. */
    void forget();

    /** The program to report while the engine cannot be asked: the request, else the engine's last answer. */
    int lastKnown() const;

private:
    mutable juce::SpinLock lock;
    int pending = -1, last = 0;
    juce::int64 since = 0;
};

/*
 * Reads JUCE's millisecond counter and provides one shared clock, created on first use.
 */
#include "MillisecondClock.h"

#include <juce_core/juce_core.h>

double MillisecondClock::now() const
{
    return (double) juce::Time::getMillisecondCounter();
}

const MillisecondClock& MillisecondClock::system()
{
    static const MillisecondClock clock;
    return clock;
}

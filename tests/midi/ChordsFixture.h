#pragma once

#include "MidiEventList.h"
#include "midi/MMIDIProcessor_Chords.h"

#include <gtest/gtest.h>

/** A millisecond counter the test moves by hand. */
class ManualClock : public MillisecondClock
{
public:
    double now() const override { return time; }
    double time = 1000;
};

/** The chords state blob for the given values (the rest 0) and chords, written field by field. */
juce::MemoryBlock chordsBlob (const std::vector<std::pair<int, double>>& values,
                              const std::vector<std::vector<int>>& chords);

/** A chords processor at 48 kHz on a manual clock, holding the given chords with the default key zone 36-48. */
class ChordsFixture : public testing::Test
{
protected:
    void load (const std::vector<std::vector<int>>& chords, const std::vector<std::pair<int, double>>& values = {});
    void set (int index, double value);  // and announce it

    ManualClock clock;
    MMIDIProcessor_Chords chords { clock };
};

#include "effects/reverb/dsp/FractionalDelayLine.h"
#include "effects/reverb/dsp/MultiTapDelay.h"
#include "effects/reverb/dsp/OnePoleFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (OnePoleFilter, CoefficientFollowsTheCubeOfTheSettingWithinItsLimits)
{
    OnePoleFilter filter;   // 44100 Hz
    filter.set (0.5f);
    const float base = (float) (6.28319 / 44100.0) * 6500.0f;
    EXPECT_NEAR (filter.getCoefficient(), (0.125 + 0.03) * base, 1e-6);
    EXPECT_NEAR (filter.getCoefficient(), 0.1435, 0.0005);

    filter.setSampleRate (384000.0f);
    filter.set (0.0f);   // 0.03 * base is below the floor
    EXPECT_EQ (filter.getCoefficient(), 0.02f);
    filter.setSampleRate (22050.0f);
    filter.set (1.0f);   // 1.03 * 1.85 is above the ceiling
    EXPECT_EQ (filter.getCoefficient(), 1.0f);
}

TEST (OnePoleFilter, HighPassGivesInputMinusStateAndLowPassTheNewState)
{
    OnePoleFilter low, high;
    high.setType (OnePoleFilter::highPass);
    low.set (0.5f);
    high.set (0.5f);
    const float k = low.getCoefficient();

    EXPECT_FLOAT_EQ (low.process (1.0f), k);
    EXPECT_FLOAT_EQ (high.process (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (high.process (1.0f), 1.0f - k);

    // A state that decays into denormals is flushed to zero.
    OnePoleFilter decaying;
    decaying.set (1.0f);
    decaying.process (1.0e-37f);
    float last = 1.0f;
    for (int i = 0; i < 100; ++i)
        last = decaying.process (0.0f);
    EXPECT_EQ (last, 0.0f);
}

namespace
{
    int measuredDelay (FractionalDelayLine& line, int maxSamples)
    {
        for (int i = 0; i < maxSamples; ++i)
            if (line.process (i == 0 ? 1.0f : 0.0f) != 0.0f)
                return i;
        return -1;
    }
}

TEST (FractionalDelayLine, DelayIsTheWholeSamplesBelowTheRequestPlusOne)
{
    // The read index lands at write - d + 1, truncated: a request just above a whole number n delays by n.
    struct Case { double request; int delay; };
    const Case cases[] = {
        { 22050.000657, 22050 }, { 22050.0, 22049 }, { 1.0, 0 }, { 10.5, 10 },
        { 132300.0, 132299 },     // the longest the line holds
        { 1.0e9, 132300 },        // beyond the line: the longest delay
        { -3.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
    {
        FractionalDelayLine line;
        line.resize (132300);
        // Move the write index away from 0 so that wrapping is part of the case.
        for (int i = 0; i < 1000; ++i)
            line.process (0.0f);
        line.setDelay (c.request);
        EXPECT_EQ (measuredDelay (line, 140000), c.delay) << c.request;
    }
}

TEST (FractionalDelayLine, ResizeClearsAndOutputsNothingBeforeItHasABuffer)
{
    FractionalDelayLine line;
    EXPECT_EQ (line.process (1.0f), 0.0f);
    line.resize (100);
    line.setDelay (50.5);
    for (int i = 0; i < 20; ++i)
        line.process (1.0f);
    line.resize (200);
    line.setDelay (10.5);
    EXPECT_EQ (measuredDelay (line, 300), 10);
}

TEST (MultiTapDelay, TapsReadAheadOfTheWriteIndexAndClearRestarts)
{
    MultiTapDelay line;
    line.setLength (10);
    const int taps[] = { 3, 0 };
    line.setTaps (taps, 2);
    line.clear();
    for (int i = 1; i <= 10; ++i)
        line.delay ((float) i);
    // Written 1..10; the slot 3 ahead of the write index holds what was written 10 - 3 samples before it.
    EXPECT_EQ (line.readTap (0), 4.0f);
    EXPECT_EQ (line.readTap (1), 1.0f);
    EXPECT_EQ (line.delay (11.0f), 1.0f);

    line.clear();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (line.delay (0.0f), 0.0f);

    // A zero-length line holds one sample.
    MultiTapDelay empty;
    empty.setLength (0);
    EXPECT_EQ (empty.delay (5.0f), 0.0f);
    EXPECT_EQ (empty.delay (6.0f), 5.0f);
    EXPECT_EQ (empty.allpass (0.0f, 0.5f), 6.0f);
    // ...and a clear empties it too.
    empty.delay (7.0f);
    empty.clear();
    EXPECT_EQ (empty.delay (0.0f), 0.0f);
}

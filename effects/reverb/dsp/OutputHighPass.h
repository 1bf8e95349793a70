#pragma once

#include "OnePoleFilter.h"

// The reverbs' stereo output high-pass: a pair of one-pole high-passes, on for settings above 0.00001.
class OutputHighPass
{
public:
    OutputHighPass();

    void set (float x) noexcept;
    void reset (float sampleRate) noexcept;
    bool isOn() const noexcept { return on; }
    const OnePoleFilter& getFilter() const noexcept { return left; }

    // Filters both channels in place when on.
    void process (float* l, float* r, int numSamples) noexcept
    {
        if (! on)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = left.process (l[i]);
            r[i] = right.process (r[i]);
        }
    }

private:
    OnePoleFilter left, right;
    bool on = false;
};

/*
 * Keeps two high-pass filters on the same setting and rate, one for each channel.
 */
#include "OutputHighPass.h"

OutputHighPass::OutputHighPass()
{
    left.setType (OnePoleFilter::highPass);
    right.setType (OnePoleFilter::highPass);
}

void OutputHighPass::set (float x) noexcept
{
    on = x > 0.00001f;
    left.set (x);
    right.set (x);
}

void OutputHighPass::reset (float sampleRate) noexcept
{
    // Changes the stored rate only; the coefficients stay as they are until the next set.
    left.setSampleRate (sampleRate);
    right.setSampleRate (sampleRate);
    left.clear();
    right.clear();
}

/*
 * Computes the filter coefficient from the setting and the sample rate.
 */
#include "OnePoleFilter.h"

void OnePoleFilter::recomputeBase() noexcept
{
    base = (float) (1.0 / sampleRate * 6.28319) * 6500.0f;
}

void OnePoleFilter::set (float x) noexcept
{
    recomputeBase();
    const double cube = (double) x * x * x;
    float value = (float) ((cube + 0.03) * base);
    // The negation also sends NaN to 0.02. At 44100 the base is about 0.926, so a setting of 0
    // gives about 0.028.
    if (! (value >= 0.02f))
        value = 0.02f;
    if (value > 1.0f)
        value = 1.0f;
    k = value;
}

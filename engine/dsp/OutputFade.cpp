/*
 * Scales a stereo block by a ramp whose level and rate the caller keeps between blocks.
 */
#include "OutputFade.h"

void OutputFade::apply (float* left, float* right, int numSamples, float& level, float& rate) noexcept
{
    if (rate == 0.0f)
        return;

    float l = level, r = rate;
    for (int s = 0; s < numSamples; ++s)
    {
        left[s] *= l;
        right[s] *= l;
        l += r;
        if (l < 0.0f && r < 0.0f)
        {
            // The rate stays negative, so the following blocks are still multiplied by 0.
            l = 0.0f;
        }
        else if (l > 1.0f && r > 0.0f)
        {
            l = 1.0f;
            r = 0.0f;
            break;   // the rest of the block plays at full level
        }
    }
    level = l;
    rate = r;
}

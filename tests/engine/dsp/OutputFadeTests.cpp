// The output fade, sample by sample, across block boundaries.
#include "engine/dsp/OutputFade.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace
{
    /** Fades a signal of ones in blocks of blockSize; the gain of every sample, and where the fade stood. */
    std::vector<float> fade (int numSamples, int blockSize, float& level, float& rate)
    {
        std::vector<float> left ((size_t) numSamples, 1.0f), right ((size_t) numSamples, 1.0f);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            OutputFade::apply (left.data() + start, right.data() + start, n, level, rate);
        }
        EXPECT_EQ (left, right);
        return left;
    }

    /** Where the gains first reach end, each gain before that following the ramp and every later one held
        at end. */
    int rampEnd (const std::vector<float>& gains, float (*ramp) (int), float end)
    {
        int first = -1;
        for (int s = 0; s < (int) gains.size(); ++s)
        {
            if (first >= 0)
            {
                EXPECT_EQ (gains[(size_t) s], end) << "the level holds, sample " << s;
                continue;
            }
            EXPECT_NEAR (gains[(size_t) s], ramp (s), 1e-4f) << s;
            if (gains[(size_t) s] == end)
                first = s;
        }
        return first;
    }
}

TEST (OutputFade, FallsToSilenceAndStaysThenRisesToExactlyOne)
{
    for (int blockSize : { 1, 64, 500, 20000 })
    {
        float level = 1.0f, rate = (float) (-1.0 / (48000.0 * OutputFade::fadeOutSeconds));
        auto gains = fade (15000, blockSize, level, rate);
        EXPECT_NEAR (rampEnd (gains, [] (int s) { return std::max (0.0f, 1.0f - (float) s / 12000.0f); }, 0.0f), 12000, 1)
            << blockSize;
        EXPECT_EQ (level, 0.0f);
        EXPECT_LT (rate, 0.0f) << "the fade-out stays set until a fade-in replaces it";

        rate = (float) (1.0 / (48000.0 * OutputFade::fadeInSeconds));
        gains = fade (8000, blockSize, level, rate);
        EXPECT_NEAR (rampEnd (gains, [] (int s) { return std::min (1.0f, (float) s / 6000.0f); }, 1.0f), 6001, 1)
            << blockSize;
        EXPECT_EQ (level, 1.0f);
        EXPECT_EQ (rate, 0.0f);
    }
}

TEST (OutputFade, WithoutAFadeTheSignalPassesUntouched)
{
    float level = 0.3f, rate = 0.0f;
    const auto gains = fade (100, 64, level, rate);
    EXPECT_EQ (gains, std::vector<float> (100, 1.0f));
    EXPECT_EQ (level, 0.3f);
}

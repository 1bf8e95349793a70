/*
 * Checks the range, the rough evenness and the seeding of the random generator by drawing from it
 * directly.
 */
#include "engine/dsp/LaneRandom.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST (LaneRandom, DrawsSpreadOverZeroToOneForAnySeed)
{
    // Seed 0 would hold a plain xorshift at 0 for ever.
    for (std::uint64_t seed : { std::uint64_t { 0 }, std::uint64_t { 1 }, std::uint64_t { 0xffffffffffffffffull } })
    {
        LaneRandom random (seed);
        int bins[4] {};
        for (int i = 0; i < 4000; ++i)
        {
            const float x = random.nextFloat();
            ASSERT_GE (x, 0.0f) << seed;
            ASSERT_LT (x, 1.0f) << seed;
            // The two asserts above also protect this index: a draw of 1.0 would give bin 4, past
            // the end.
            ++bins[(int) (x * 4.0f)];
        }
        // An even spread puts about 1000 of the 4000 draws in each bin.
        for (int count : bins)
            EXPECT_GT (count, 800) << seed;
    }
}

TEST (LaneRandom, FreshGeneratorsDrawDifferently)
{
    LaneRandom a, b;
    bool differ = false;
    for (int i = 0; i < 4 && ! differ; ++i)
        differ = a.nextFloat() != b.nextFloat();
    EXPECT_TRUE (differ);
}

/*
 * Checks how a detected processor level leads to a kernel width, and how a voice count is padded
 * to whole vectors for that width.
 */
#include "engine/dsp/DspCpu.h"

#include <gtest/gtest.h>

TEST (DspCpu, ThisBuildMachineRunsAtLeastSse2)
{
    // Every x86-64 processor has SSE2; the level decides which kernels the suite can compare.
    EXPECT_GE (DspCpu::detectLevel(), (int) DspCpu::sse2);
}

TEST (DspCpu, LevelsChooseWidthsAndRoundLaneCounts)
{
    EXPECT_EQ (DspCpu::widthForLevel (DspCpu::sse2), DspCpu::Width::sse2);
    EXPECT_EQ (DspCpu::widthForLevel (DspCpu::avx), DspCpu::Width::avx);

    // One voice fills a vector of 4 lanes with SSE2 and 8 with AVX; 24 divides by both, so it
    // stays.
    struct Case { DspCpu::Width width; int voices, lanes; };
    for (auto c : { Case { DspCpu::Width::sse2, 1, 4 }, Case { DspCpu::Width::sse2, 24, 24 },
                    Case { DspCpu::Width::avx, 1, 8 }, Case { DspCpu::Width::avx, 4, 8 },
                    Case { DspCpu::Width::avx, 24, 24 }, Case { DspCpu::Width::scalar, 32, 32 } })
        EXPECT_EQ (DspCpu::roundedLanes (c.width, c.voices), c.lanes) << c.voices;
}

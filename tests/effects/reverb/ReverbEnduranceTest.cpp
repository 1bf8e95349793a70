// One minute of loud noise through one reverb at every sample rate; one program per reverb
// (REVERB_KIND is its index in the table of kinds) keeps each run short.
#include "ReverbKinds.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace reverbtest;

// The parameter pairs a sample rate with a choice of settings; the reverb itself is fixed when the
// program is built.
class LoudNoiseForOneMinute : public ::testing::TestWithParam<std::tuple<float, Settings>>
{
};

TEST_P (LoudNoiseForOneMinute, OutputStaysFiniteAndBounded)
{
    const auto& kind = kinds[REVERB_KIND];
    const float rate = std::get<0> (GetParam());
    auto processor = kind.make();
    processor->setSampleRate (rate);
    applySettings (*processor, std::get<1> (GetParam()));

    const int block = 512;
    std::vector<float> l ((size_t) block), r ((size_t) block);
    Noise noise;
    float peak = 0.0f;
    bool finite = true;
    // The loop runs whole blocks, so it may go slightly past the minute: at 44100 Hz, 2646000
    // samples take 5168 blocks, 16 samples more than asked for.
    const long total = (long) (rate * 60.0f);
    for (long done = 0; done < total; done += block)
    {
        for (int i = 0; i < block; ++i)
        {
            l[(size_t) i] = noise.next (4.0f);
            r[(size_t) i] = noise.next (4.0f);
        }
        processor->process (l.data(), r.data(), l.data(), r.data(), block);
        for (int i = 0; i < block; ++i)
        {
            // Tracked apart from the peak because std::max drops a NaN given as its second
            // argument, so the peak alone could look normal.
            finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
            peak = std::max (peak, std::max (std::fabs (l[(size_t) i]), std::fabs (r[(size_t) i])));
        }
        if (! finite)
            break;
    }
    EXPECT_TRUE (finite);
    // A hundred times the level of 4 given to the noise: wide enough for resonant build-up, yet it
    // catches a feedback loop that runs away.
    EXPECT_LT (peak, 400.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Rates, LoudNoiseForOneMinute,
    ::testing::Combine (::testing::Values (22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f),
                        ::testing::Values (Settings::defaults, Settings::allFull)),
    [] (const auto& info) {
        // Gives names such as Echo_44100_Defaults. The cast to int keeps the decimal point out,
        // which GoogleTest doesn't accept in a test name.
        return kindName (REVERB_KIND) + "_" + std::to_string ((int) std::get<0> (info.param))
             + (std::get<1> (info.param) == Settings::defaults ? "_Defaults" : "_AllFull");
    });


#include "effects/reverb/dsp/PlateReverb.h"
#include "effects/reverb/dsp/StateVariableFilter.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace reverbtest;

namespace
{
    // A core set up as the reverb plug-ins set theirs (damping 0, density 1, full bandwidth, tank only).
    void setUpLikeThePlugins (PlateReverb& core, float decay, float predelay)
    {
        core.setParameter (0.0f, PlateReverb::damping);
        core.setParameter (1.0f, PlateReverb::density);
        core.setParameter ((float) ((1.0 + 0.06) * 0.94), PlateReverb::bandwidth);
        core.setParameter (1.0f, PlateReverb::mix);
        core.setParameter (1.0f, PlateReverb::earlyMix);
        core.setParameter (1.0f, PlateReverb::gain);
        core.setParameter (predelay, PlateReverb::predelay);
        core.setParameter ((float) ((decay + 0.37) * 0.729), PlateReverb::size);
        core.setParameter (decay, PlateReverb::decay);
        core.reset();
    }

    Stereo impulseResponse (PlateReverb& core, int length)
    {
        Stereo in (length);
        in.left[0] = 1.0f;
        return render (in, 512, [&] (auto... args) { core.process (args...); });
    }
}

TEST (PlateReverb, LineLengthsAndTapsFollowTheRateAndSize)
{
    PlateReverb core;   // 44100 Hz
    core.setParameter (1.0f, PlateReverb::size);

    struct Expected { PlateReverb::Line line; int length; };
    const Expected lengths[] = {
        { PlateReverb::inputAllpass1, 211 }, { PlateReverb::inputAllpass2, 158 },
        { PlateReverb::inputAllpass3, 560 }, { PlateReverb::inputAllpass4, 410 },
        { PlateReverb::tankAllpassLeft1, 882 }, { PlateReverb::staticLeft1, 6615 },
        { PlateReverb::tankAllpassLeft2, 2646 }, { PlateReverb::staticLeft2, 5292 },
        { PlateReverb::tankAllpassRight1, 1323 }, { PlateReverb::staticRight1, 6174 },
        { PlateReverb::tankAllpassRight2, 3924 }, { PlateReverb::staticRight2, 4851 },
        { PlateReverb::earlyLeft, 3924 }, { PlateReverb::earlyRight, 3042 },
    };
    for (const auto& e : lengths)
        EXPECT_EQ (core.getLine (e.line).getLength(), e.length) << "line " << e.line;

    const auto& left1 = core.getLine (PlateReverb::staticLeft1);
    EXPECT_EQ (left1.getTapOffset (0), 2954);
    EXPECT_EQ (left1.getTapOffset (1), 485);
    EXPECT_EQ (left1.getTapOffset (2), 5336);
    EXPECT_EQ (core.getLine (PlateReverb::earlyLeft).getTapOffset (0), 877);

    // Size scales the tank but not the early reflections.
    core.setParameter (0.0f, PlateReverb::size);   // stored 0.05
    EXPECT_EQ (core.getLine (PlateReverb::staticLeft1).getLength(), 330);
    EXPECT_EQ (core.getLine (PlateReverb::earlyLeft).getLength(), 3924);
}

TEST (PlateReverb, PredelayIsLimitedToTheLineBuffer)
{
    struct Case { float rate; float predelay; int length; };
    const Case cases[] = {
        { 44100.0f, 1.0f, 11466 },     // 260 ms
        { 384000.0f, 1.0f, 96000 },    // asks for 99840
        { 44100.0f, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        PlateReverb core;
        core.setSampleRate (c.rate);
        core.setParameter (c.predelay, PlateReverb::predelay);
        core.reset();
        float l = 0.0f, r = 0.0f;
        core.process (&l, &r, &l, &r, 1);
        EXPECT_EQ (core.getLine (PlateReverb::predelayLine).getLength(), c.length) << c.rate << " Hz, " << c.predelay;
    }
}

TEST (PlateReverb, FirstOutputComesAtTheEarliestTankTap)
{
    // At 44100 Hz, size 1 and predelay 0.1 (1146 samples): a tap at offset t of a line of length L, read after
    // the line advanced, gives what was written L - t - 1 samples before. The earliest taps are static right 1
    // tap 2 (6174 - 4365 - 1) for the left output and static left 1 tap 3 (6615 - 5336 - 1) for the right.
    PlateReverb core;
    setUpLikeThePlugins (core, 0.5f, 0.1f);
    core.setParameter (1.0f, PlateReverb::size);
    const int predelay = 1146;

    const auto out = impulseResponse (core, 6000);
    EXPECT_EQ (firstAbove (out.left, 1e-9), predelay + 6174 - 4365 - 1);
    EXPECT_EQ (firstAbove (out.right, 1e-9), predelay + 6615 - 5336 - 1);
}

TEST (PlateReverb, DecayTimeGrowsWithDecayAsTheTankLoopGainImplies)
{
    // Expected RT60: one trip round the figure-of-eight passes both halves' second allpass and static delays,
    // (0.060 + 0.12 + 0.089 + 0.11 + 0.15 + 0.14) * size seconds (the first tank allpasses run with
    // coefficient 1 and add no delay), and two feedback gains decaySmooth = decay * 0.7995 + 0.005. Sixty dB
    // take ln(1000) / (-2 ln decaySmooth) trips.
    const double rate = 44100.0;
    double previous = 0.0;
    for (float decay : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        PlateReverb core;
        setUpLikeThePlugins (core, decay, 0.0f);
        const double g = decay * 0.7995 + 0.005;
        const double size = (decay + 0.37) * 0.729 * 0.95 + 0.05;
        const double expected = std::log (1000.0) / (-2.0 * std::log (g)) * 0.669 * size;

        const auto out = impulseResponse (core, (int) (rate * (expected * 1.5 + 0.5)));
        std::vector<double> energy ((size_t) out.size());
        for (int i = 0; i < out.size(); ++i)
            energy[(size_t) i] = (double) out.left[(size_t) i] * out.left[(size_t) i]
                               + (double) out.right[(size_t) i] * out.right[(size_t) i];
        const double measured = rt60FromT30 (energy, rate);

        EXPECT_NEAR (measured, expected, expected * 0.2) << "decay " << decay;
        EXPECT_GT (measured, previous) << "decay " << decay;
        previous = measured;
    }
}

TEST (PlateReverb, MixZeroPassesTheInputTimesGainAndEarlyMixZeroGivesEarlyReflectionsOnly)
{
    PlateReverb core;
    setUpLikeThePlugins (core, 0.5f, 0.0f);
    core.setParameter (0.0f, PlateReverb::mix);
    core.setParameter (0.45f, PlateReverb::gain);
    core.reset();
    Stereo in (3000);
    Noise noise;
    noise.fill (in.left.data(), in.size(), 1.0f);
    noise.fill (in.right.data(), in.size(), 1.0f);
    const auto out = render (in, 256, [&] (auto... args) { core.process (args...); });
    for (int i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (out.left[(size_t) i], in.left[(size_t) i] * 0.45f) << i;
        ASSERT_EQ (out.right[(size_t) i], in.right[(size_t) i] * 0.45f) << i;
    }

    // Early reflections alone: the direct part of the early mix answers at once, the tank only much later.
    PlateReverb early;
    setUpLikeThePlugins (early, 0.5f, 0.0f);
    early.setParameter (0.0f, PlateReverb::earlyMix);
    early.reset();
    const auto response = impulseResponse (early, 4000);
    EXPECT_EQ (firstAbove (response.left, 1e-6), 0);
    EXPECT_EQ (firstAbove (response.right, 1e-6), 0);
}

TEST (PlateReverb, SizeChangeSilencesTheTail)
{
    PlateReverb core;
    setUpLikeThePlugins (core, 1.0f, 0.0f);
    const auto before = impulseResponse (core, 20000);
    EXPECT_NE (firstAbove (before.left, 1e-3, 19000), -1);
    core.setParameter (0.9f, PlateReverb::size);
    // Only the tank is heard, and it starts empty; what is left in the diffusers has died away long since.
    Stereo silence (20000);
    const auto out = render (silence, 512, [&] (auto... args) { core.process (args...); });
    EXPECT_EQ (firstAbove (out.left, 1e-6), -1);
    EXPECT_EQ (firstAbove (out.right, 1e-6), -1);
}

// The fixed damping frequency (18500 Hz) put the oversampled filter past its stability limit at audio rates
// below about 34 kHz.
class DampingFilterAtLowRates : public ::testing::TestWithParam<float>
{
};

TEST_P (DampingFilterAtLowRates, StaysStableOnNoiseAndSilence)
{
    const float rate = GetParam();
    StateVariableFilter filter;
    filter.setRate (4.0f * rate);
    filter.setFrequency (18500.0f);
    EXPECT_LE (filter.getCoefficient(), StateVariableFilter::maxCoefficient);

    Noise noise;
    float peak = 0.0f;
    for (int i = 0; i < (int) rate; ++i)
        peak = std::max (peak, std::fabs (filter.process (i < rate / 2 ? noise.next (4.0f) : 0.0f)));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 16.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, DampingFilterAtLowRates,
                          ::testing::Values (22050.0f, 32000.0f, 34000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f));

TEST (StateVariableFilter, CoefficientIsUnchangedWhereTheFilterWasStable)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f, 384000.0f })
    {
        StateVariableFilter filter;
        filter.setRate (4.0f * rate);
        filter.setFrequency (18500.0f);
        EXPECT_EQ (filter.getCoefficient(), (float) (2.0 * std::sin (3.14159265358979323846 * 18500.0 / (4.0 * rate))));
    }
    // Where the unclamped coefficient was past 2 sqrt 2 - 2 it is now limited.
    EXPECT_GT (2.0 * std::sin (3.14159265358979323846 * 18500.0 / (4.0 * 32000.0)), 2.0 * std::sqrt (2.0) - 2.0);
}

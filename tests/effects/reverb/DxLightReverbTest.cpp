/*
 * Checks the reverb by rendering impulses and noise through it and measuring the result: onset,
 * level, decay time and brightness. Each test sets up fresh instances with fullyOn, so no tail
 * carries over from one setting to the next. Expectations are mostly ratios or shifts between two
 * renders, which leaves the exact sound free to change.
 */
#include "effects/reverb/dsp/DxLightReverb.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace reverbtest;

// What the engine's built-in dual reverb relies on: parameters 0 and 4 at 1.0 give the reverb fully on, and
// parameters 1, 2 and 3 take its per-instance pre-delay, decay and cut-off.
namespace
{
    // The reset comes after the settings, so that a render starts with all of them in place and
    // with no earlier signal.
    DxLightReverb* fullyOn (DxLightReverb& reverb, float preDelay, float decay, float cutoff)
    {
        reverb.setParameter (0, 1.0f);
        reverb.setParameter (4, 1.0f);
        reverb.setParameter (1, preDelay);
        reverb.setParameter (2, decay);
        reverb.setParameter (3, cutoff);
        reverb.reset();
        return &reverb;
    }

    Stereo impulseResponse (DxLightReverb& reverb, int length)
    {
        Stereo in (length);
        in.left[0] = 1.0f;
        in.right[0] = 1.0f;
        return render (in, 4, [&] (auto... args) { reverb.process (args...); });
    }

    std::vector<double> energyOf (const Stereo& s)
    {
        std::vector<double> e ((size_t) s.size());
        for (size_t i = 0; i < e.size(); ++i)
            e[i] = (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
        return e;
    }
}

TEST (DxLightReverb, HasTheFiveParametersTheBuiltInEffectDrives)
{
    DxLightReverb reverb;
    ASSERT_GE (reverb.getNumParameters(), 5);
    EXPECT_STREQ (reverb.getParameterName (1), "PreDelay");
    EXPECT_STREQ (reverb.getParameterName (2), "Decay");
    EXPECT_STREQ (reverb.getParameterName (3), "Cutoff");
}

TEST (DxLightReverb, MixAndLevelAtOneGiveTheWetSignalOnly)
{
    DxLightReverb reverb;
    fullyOn (reverb, 0.18f, 0.4f, 0.84f);
    const auto out = impulseResponse (reverb, 20000);
    // No dry impulse at 0; the reverb answers after its predelay (0.18 * 260 ms) and tank taps.
    const int predelay = (int) (44100 * 0.001 * 0.18f * 260);
    EXPECT_EQ (out.left[0], 0.0f);
    EXPECT_GT (firstAbove (out.left, 1e-9), predelay);
    EXPECT_GT (firstAbove (out.right, 1e-9), predelay);
    EXPECT_NE (firstAbove (out.left, 1e-4), -1);

    // Level scales the output (0.45 at full level, as the other reverbs).
    DxLightReverb half;
    fullyOn (half, 0.18f, 0.4f, 0.84f);
    half.setParameter (4, 0.5f);
    const auto quieter = impulseResponse (half, 20000);
    for (size_t i = 0; i < out.left.size(); i += 97)
        EXPECT_FLOAT_EQ (quieter.left[i], out.left[i] * 0.5f) << i;
}

TEST (DxLightReverb, PreDelayMovesTheOnsetBy260MillisecondsPerUnit)
{
    // The built-in effect gives the right instance PreDelay + Deviate / 2: 0.18 and 0.23 by default.
    DxLightReverb left, right;
    fullyOn (left, 0.18f, 0.4f, 0.84f);
    fullyOn (right, 0.23f, 0.4f, 0.84f);
    // Each delay is cut to whole samples before subtracting: 2637 - 2063 = 574. Cutting the
    // difference of 573.3 instead would give 573 and miss by one.
    const int expectedShift = (int) (44100 * 0.001 * 0.23f * 260) - (int) (44100 * 0.001 * 0.18f * 260);
    const auto a = impulseResponse (left, 8000);
    const auto b = impulseResponse (right, 8000);
    EXPECT_EQ (firstAbove (b.left, 1e-9) - firstAbove (a.left, 1e-9), expectedShift);
}

TEST (DxLightReverb, DecayLengthensTheTail)
{
    double previous = 0.0;
    // The settings must stay in rising order, as each decay time has to exceed the one before by a
    // fifth. The 16-second render leaves room for the longest tail.
    for (float decay : { 0.2f, 0.4f, 0.7f, 1.0f })
    {
        DxLightReverb reverb;
        fullyOn (reverb, 0.0f, decay, 0.84f);
        const double rt = rt60FromT30 (energyOf (impulseResponse (reverb, 44100 * 16)), 44100.0);
        EXPECT_GT (rt, previous * 1.2) << decay;
        previous = rt;
    }
}

TEST (DxLightReverb, CutoffDarkensTheSound)
{
    // Share of the energy above the first-difference filter: falls with the cut-off.
    double previous = 1.0e9;
    for (float cutoff : { 1.0f, 0.5f, 0.1f })
    {
        DxLightReverb reverb;
        fullyOn (reverb, 0.0f, 0.4f, cutoff);
        Stereo in (44100);
        Noise noise;
        noise.fill (in.left.data(), in.size(), 1.0f);
        noise.fill (in.right.data(), in.size(), 1.0f);
        const auto out = render (in, 4, [&] (auto... args) { reverb.process (args...); });
        double total = 0.0, high = 0.0;
        for (size_t i = 1; i < out.left.size(); ++i)
        {
            total += (double) out.left[i] * out.left[i];
            // The difference between neighbouring samples is small for slow movement and large for
            // fast: a constant signal gives a share of 0, one that flips sign every sample gives
            // about 4. Dividing by the total takes loudness out of the comparison.
            const double d = (double) out.left[i] - out.left[i - 1];
            high += d * d;
        }
        const double share = high / total;
        EXPECT_LT (share, previous * 0.8) << cutoff;
        previous = share;
    }
}

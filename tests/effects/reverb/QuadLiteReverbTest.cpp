/*
 * Runs the quad and lite reverbs on noise or a constant input and compares whole output buffers.
 * The quad tests pair two instances fed the same input and differing in one respect, so a mismatch
 * points to that one setting or to how the blocks were cut. The lite tests look at the high-pass
 * switch and at what a decay change does to a tail already sounding. Reverbs keep state between
 * calls, so each run to be compared starts from a new instance.
 */
#include "effects/reverb/dsp/LiteReverb.h"
#include "effects/reverb/dsp/QuadReverb.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace reverbtest;

namespace
{
    // Gives a buffer whose left channel has noise in its first noisy samples; the rest is a
    // stretch in which only the reverb tail sounds. noisy must not exceed length, because the fill
    // writes straight through the data pointer.
    Stereo leftNoise (int length, int noisy)
    {
        Stereo in (length);
        Noise noise;
        noise.fill (in.left.data(), noisy, 1.0f);
        return in;
    }

    // Largest absolute sample, or 0 for an empty vector. A NaN compares false inside std::max and
    // leaves p as it was, so this can't be used to detect one.
    double peak (const std::vector<float>& data)
    {
        double p = 0.0;
        for (float v : data)
            p = std::max (p, (double) std::fabs (v));
        return p;
    }
}

// The first core's output waits in 2048-sample buffers while the second runs: longer blocks are processed in
// pieces, exactly as if the host had sent the pieces.
TEST (QuadReverb, BlocksLongerThanItsBuffersAreProcessedInPieces)
{
    Stereo in (10000);
    Noise noise;
    noise.fill (in.left.data(), in.size(), 1.0f);
    noise.fill (in.right.data(), in.size(), 1.0f);

    QuadReverb whole, pieces;
    Stereo a (in.size());
    whole.process (in.left.data(), in.right.data(), a.left.data(), a.right.data(), in.size());
    // With pieces of 2048 samples the 10000 make four full pieces and a last one of 1808, so a
    // short final piece is covered too.
    const auto b = render (in, QuadReverb::maxPiece, [&] (auto... args) { pieces.process (args...); });
    for (int i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << i;
        ASSERT_EQ (a.right[(size_t) i], b.right[(size_t) i]) << i;
    }
}

TEST (QuadReverb, SecondLevelZeroLeavesTheFirstCoreAlonePanned)
{
    const auto in = leftNoise (8000, 2000);

    QuadReverb quad;
    quad.setParameter (QuadReverb::secondLevel, 0.0f);
    quad.setParameter (QuadReverb::pan1, 0.0f);   // core 1 to the left only
    const auto out = render (in, 512, [&] (auto... args) { quad.process (args...); });
    EXPECT_GT (peak (out.left), 0.01);
    // Exactly zero, not merely small: neither core may add anything to the right channel at these
    // settings.
    EXPECT_EQ (peak (out.right), 0.0);

    // Core 1 alone at pan 0.5: half of its plain output.
    QuadReverb half;
    // pan1 keeps its default here. Halving a float is exact at these levels, which is why the
    // comparison below needs no tolerance.
    half.setParameter (QuadReverb::secondLevel, 0.0f);
    const auto halfOut = render (in, 512, [&] (auto... args) { half.process (args...); });
    for (int i = 0; i < in.size(); ++i)
        ASSERT_EQ (halfOut.left[(size_t) i], out.left[(size_t) i] * 0.5f) << i;
}

TEST (QuadReverb, StereoSplitWithOnlyALeftSignalSoundsFromTheFirstCoreOnly)
{
    const auto in = leftNoise (8000, 2000);

    QuadReverb both, firstOnly;
    both.setParameter (QuadReverb::stereo, 1.0f);
    firstOnly.setParameter (QuadReverb::stereo, 1.0f);
    firstOnly.setParameter (QuadReverb::secondLevel, 0.0f);
    const auto a = render (in, 512, [&] (auto... args) { both.process (args...); });
    const auto b = render (in, 512, [&] (auto... args) { firstOnly.process (args...); });
    // The second core hears only the silent right input: nothing but its filters' tiny anti-denormal offset.
    for (int i = 0; i < in.size(); ++i)
    {
        ASSERT_NEAR (a.left[(size_t) i], b.left[(size_t) i], 1e-12) << i;
        ASSERT_NEAR (a.right[(size_t) i], b.right[(size_t) i], 1e-12) << i;
    }
    EXPECT_GT (peak (a.right), 0.01);
}

TEST (LiteReverb, HighPassSwitchesOnAboveItsThreshold)
{
    LiteReverb lite;
    lite.setParameter (LiteReverb::highPass, 0.00001f);
    EXPECT_FALSE (lite.getHighPass().isOn());
    lite.setParameter (LiteReverb::highPass, 0.5f);
    EXPECT_TRUE (lite.getHighPass().isOn());
    // The coefficient follows from the parameter value 0.5, so a changed mapping from parameter to
    // cutoff shows up here.
    EXPECT_NEAR (lite.getHighPass().getFilter().getCoefficient(), 0.1435, 0.0005);
    EXPECT_EQ (lite.getHighPass().getFilter().getType(), OnePoleFilter::highPass);

    // On, it takes the low end out: a constant input leaves almost nothing after the tail has built up.
    Stereo dc (44100);
    std::fill (dc.left.begin(), dc.left.end(), 1.0f);
    std::fill (dc.right.begin(), dc.right.end(), 1.0f);
    LiteReverb plain;
    const auto withHighPass = render (dc, 512, [&] (auto... args) { lite.process (args...); });
    const auto without = render (dc, 512, [&] (auto... args) { plain.process (args...); });
    EXPECT_LT (std::fabs (withHighPass.left.back()), 0.01 * std::fabs (without.left.back()));
}

TEST (LiteReverb, DecayChangeClearsTheTail)
{
    const auto in = leftNoise (30000, 2000);
    LiteReverb lite;
    lite.setParameter (LiteReverb::decay, 1.0f);
    const auto before = render (in, 512, [&] (auto... args) { lite.process (args...); });
    // The noise ended 28000 samples before this point. Without a tail still sounding here, the
    // silence checked after the decay change would prove nothing.
    EXPECT_GT (std::fabs (before.left.back()) + std::fabs (before.right.back()), 1e-4);

    lite.setParameter (LiteReverb::decay, 0.9f);
    Stereo silence (20000);
    const auto after = render (silence, 512, [&] (auto... args) { lite.process (args...); });
    EXPECT_LT (peak (after.left), 1e-6);
    EXPECT_LT (peak (after.right), 1e-6);
}

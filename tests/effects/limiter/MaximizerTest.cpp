/*
 * Drives a Maximizer directly with synthetic stereo signals and checks its delay, gain, peak limit
 * and recovery. Most signal tests set the rate, threshold and ceiling first, pass a whole signal
 * through run(), and then inspect the output or the envelope left behind. Internal levels are
 * scaled so that 32 stands for full scale, which is why ceilings and thresholds are compared with
 * values near 32 while audio samples stay near 1. The processor keeps its delay line and envelope
 * between calls, so tests that need a clean start build a new object or call reset().
 */
#include "effects/limiter/Maximizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

// Feeds the signal in blocks, the last one shorter if the length doesn't divide evenly. State
// stays in m afterwards, so callers can read the envelope or continue with another signal. Both
// channels must have the same length, because left alone sets the count.
Stereo run (Maximizer& m, const Stereo& in, int block = 64)
{
    Stereo out { std::vector<float> (in.left.size()), std::vector<float> (in.left.size()) };
    const int n = (int) in.left.size();
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        m.process (in.left.data() + start, in.right.data() + start, out.left.data() + start, out.right.data() + start, count);
    }
    return out;
}

// Builds a repeatable test signal: the fixed seed gives the same noise on each run. A kind that
// matches no branch gives silence.
Stereo makeSignal (const std::string& kind, int n, uint32_t seed = 1)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-4.0f, 4.0f);
    for (int i = 0; i < n; ++i)
    {
        // Zero is the fallback, which the burst signal relies on for its silence from sample 5000
        // on.
        float l = 0, r = 0;
        if (kind == "loud noise")            { l = noise (random); r = noise (random); }
        else if (kind == "spikes")           { l = (i % 997 == 0) ? 8.0f : 0.01f * noise (random); r = (i % 1499 == 3) ? -20.0f : 0.0f; }
        else if (kind == "squares")          { l = ((i / 150) % 2 ? 2.5f : -2.5f); r = ((i / 37) % 2 ? 0.7f : -0.7f); }
        else if (kind == "dc steps")         { l = r = (float) ((i / 3000) % 4) * 0.6f - 0.3f; }
        else if (kind == "alternation")      { l = (i % 2) ? 1.0f : -1.0f; r = -l; }
        else if (kind == "burst then silence") { if (i < 5000) { l = noise (random) * 3.0f; r = noise (random); } }
        else if (kind == "rising sine")      { l = r = std::sin ((float) i * 0.05f) * (float) i / (float) n * 10.0f; }
        s.left[(size_t) i] = l;
        s.right[(size_t) i] = r;
    }
    return s;
}
} // namespace

TEST (Maximizer, LookaheadFollowsTheSampleRate)
{
    Maximizer m;
    EXPECT_EQ (m.getLatency(), 55); // 44100 at construction
    struct Case { double rate; double stored; int latency; };
    // The latency is rate / 800 with the fraction dropped: 44100 gives 55.125, so 55, and 2000
    // gives 2.5, so 2. Rates too high or too low are clamped to 384000 or 2000, but 5 and NaN fall
    // back to 44100. Those two rows follow other rates on the same object, so they also show that
    // the previous rate isn't kept.
    const Case cases[] = {
        { 48000, 48000, 60 }, { 384000, 384000, 480 }, { 500000, 384000, 480 }, { 1000, 2000, 2 },
        { 5, 44100, 55 },     { 96000, 96000, 120 },   { std::numeric_limits<double>::quiet_NaN(), 44100, 55 },
    };
    for (const auto& c : cases)
    {
        m.setSampleRate (c.rate);
        EXPECT_EQ (m.getSampleRate(), c.stored) << c.rate;
        EXPECT_EQ (m.getLatency(), c.latency) << c.rate;
    }
}

TEST (Maximizer, CeilingCodesLandOnTheirGrids)
{
    Maximizer m;
    EXPECT_EQ (m.getCeiling(), 31.90625);
    struct Case { int16_t tenths; double scale; double step; };
    // Codes are tenths of a dB below full scale. Scale times step is 32 in each row, and the grid
    // gets finer as the ceiling drops, with changes between 60 and 61 and between 120 and 121.
    const Case cases[] = { { 1, 32768, 1.0 / 1024 },    { 60, 32768, 1.0 / 1024 },  { 61, 65536, 1.0 / 2048 },
                           { 120, 65536, 1.0 / 2048 },  { 121, 131072, 1.0 / 4096 }, { 200, 262144, 1.0 / 8192 },
                           { 241, 524288, 1.0 / 16384 }, { 300, 524288, 1.0 / 16384 } };
    for (const auto& c : cases)
    {
        m.setCeiling (c.tenths);
        // Rounds down to the grid. Code 60 gives 0.501187 * 32768 = 16422.9, floored to 16422, and
        // 16422 / 1024 is about 16.0371.
        const double expected = std::floor (std::pow (10.0, -c.tenths / 200.0) * c.scale) * c.step;
        EXPECT_EQ (m.getCeiling(), expected) << c.tenths;
        EXPECT_NEAR (m.getCeiling(), 32.0 * std::pow (10.0, -c.tenths / 200.0), 0.04) << c.tenths;
    }
    // Code 0 is checked apart because the formula above would give 32, while the ceiling stays
    // slightly below that.
    m.setCeiling (0);
    EXPECT_EQ (m.getCeiling(), 31.90625);
}

TEST (Maximizer, ThresholdIsQuantisedToItsGrid)
{
    Maximizer m;
    for (int16_t t : { 0, 1, 15, 150, 299, 300 })
    {
        m.setThreshold (t);
        const float level = m.getThresholdLevel();
        EXPECT_NEAR (level, 32.0 * std::pow (10.0, -t / 200.0), 1e-4) << t;
        // Floats from 64 to 128 are 1/131072 apart, so adding 64 rounds away finer bits. Only a
        // level already on that grid comes back unchanged.
        EXPECT_EQ ((level + 64.0f) - 64.0f, level) << t; // already on the grid of values near 64
        EXPECT_EQ (std::fmod ((double) level, 1.0 / 131072.0), 0.0) << t;
    }
}

TEST (Maximizer, AnImpulseLeavesExactlyTheLookaheadLater)
{
    for (double rate : { 44100.0, 48000.0, 192000.0, 384000.0 })
    {
        Maximizer m;
        m.setSampleRate (rate);
        const int latency = m.getLatency();
        Stereo in { std::vector<float> (2000), std::vector<float> (2000) };
        in.left[100] = 0.5f;
        in.right[100] = -0.25f;
        const Stereo out = run (m, in, 4);
        for (int i = 0; i < 2000; ++i)
        {
            if (i == 100 + latency)
            {
                EXPECT_GT (out.left[(size_t) i], 0.4f) << rate;
                // Both channels must get the same gain, so the input ratio of -0.25 / 0.5
                // survives.
                EXPECT_NEAR (out.right[(size_t) i] / out.left[(size_t) i], -0.5f, 1e-6f) << rate;
            }
            else
            {
                EXPECT_EQ (out.left[(size_t) i], 0.0f) << rate << " at " << i;
                EXPECT_EQ (out.right[(size_t) i], 0.0f) << rate << " at " << i;
            }
        }
    }
}

TEST (Maximizer, UnityEnvelopeGainIsCeilingOverFullScale)
{
    // A quiet sample with the default 0 dB threshold passes at gain ceiling / 32.
    Maximizer m;
    Stereo in { std::vector<float> (200), std::vector<float> (200) };
    in.left[0] = 0.001f;
    const Stereo out = run (m, in);
    EXPECT_NEAR (out.left[55], 0.001f * 31.90625f / 32.0f, 1e-9f);
}

// Whatever the settings and the signal, no output sample exceeds ceiling / 31.999996.
TEST (Maximizer, OutputNeverExceedsTheCeiling)
{
    const char* signals[] = { "loud noise", "spikes", "squares", "dc steps", "alternation", "burst then silence", "rising sine" };
    for (int16_t threshold : { 0, 30, 120, 300 })
        for (int16_t ceilingCode : { 0, 10, 61, 180, 300 })
            for (const char* kind : signals)
                for (double rate : { 44100.0, 96000.0 })
                {
                    Maximizer m;
                    m.setSampleRate (rate);
                    m.setThreshold (threshold);
                    m.setCeiling (ceilingCode);
                    // The seed depends on the threshold alone, so different ceilings and rates are
                    // compared on the same noise.
                    const Stereo in = makeSignal (kind, 40000, (uint32_t) threshold + 7u);
                    const Stereo out = run (m, in, threshold == 30 ? 4 : 512);
                    // The tiny factor leaves room for float rounding only.
                    const double limit = m.getCeiling() / 31.999996 * (1.0 + 1e-6);
                    double peak = 0;
                    for (size_t i = 0; i < out.left.size(); ++i)
                    {
                        // Checked before the peak is taken, because std::max (peak, NaN) returns
                        // peak and would hide a NaN.
                        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i]))
                            << kind << " t" << threshold << " c" << ceilingCode << " at " << i;
                        peak = std::max (peak, (double) std::max (std::fabs (out.left[i]), std::fabs (out.right[i])));
                    }
                    EXPECT_LE (peak, limit) << kind << " t" << threshold << " c" << ceilingCode << " rate " << rate;
                }
}

TEST (Maximizer, LowThresholdRaisesQuietMaterial)
{
    // A maximizer: at a -30 dB threshold a -20 dB tone comes out near the ceiling.
    Maximizer m;
    m.setThreshold (300);
    Stereo in { std::vector<float> (48000), std::vector<float> (48000) };
    for (size_t i = 0; i < in.left.size(); ++i)
        in.left[i] = in.right[i] = 0.1f * std::sin ((float) i * 0.03f);
    const Stereo out = run (m, in);
    float peak = 0;
    // Skips the first half so that the gain has time to settle. A peak above 0.5 means the 0.1
    // tone was raised at least fivefold.
    for (size_t i = 24000; i < out.left.size(); ++i)
        peak = std::max (peak, std::fabs (out.left[i]));
    EXPECT_GT (peak, 0.5f);
    EXPECT_LE (peak, 31.90625f / 31.999996f * 1.000001f);
}

TEST (Maximizer, NonFiniteInputGivesFiniteOutputAndResetsTheEnvelope)
{
    // The last value is finite but so large that it must be treated like the others.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3e38f };
    for (float value : bad)
    {
        Maximizer m;
        Stereo in = makeSignal ("loud noise", 3000);
        in.left[1000] = value;
        in.right[2000] = value;
        const Stereo out = run (m, in, 4);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << value << " at " << i;
        EXPECT_EQ (out.left[1055], 0.0f) << value;  // the unusable sample leaves as silence
        EXPECT_EQ (out.right[1055], 0.0f) << value; // on both channels
    }

    Maximizer m;
    Stereo in { std::vector<float> (10), std::vector<float> (10) };
    // The bad sample comes last, so no later input can move the envelope before it is read.
    in.left[9] = std::numeric_limits<float>::quiet_NaN();
    run (m, in);
    EXPECT_EQ (m.getEnvelope(), 32.0f);
}

TEST (Maximizer, ResetClearsTheDelayLine)
{
    Maximizer m;
    Stereo loud = makeSignal ("loud noise", 1000);
    run (m, loud);
    // Without this, the last 55 loud samples would still be in the delay line and come out at the
    // start of the silence.
    m.reset();
    Stereo silence { std::vector<float> (200), std::vector<float> (200) };
    const Stereo out = run (m, silence);
    for (float v : out.left)
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (m.getEnvelope(), 32.0f);
}

TEST (Maximizer, SilenceAfterABurstStaysFiniteAndQuiet)
{
    // Ten seconds of silence after a burst: the followers creep, the adaptation must not blow up.
    Maximizer m;
    m.setThreshold (300);
    Stereo in = makeSignal ("burst then silence", 441000);
    const Stereo out = run (m, in, 512);
    // The burst's last sample, 4999, leaves at 5054, so from 6000 on the output must be exactly
    // zero.
    for (size_t i = 6000; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], 0.0f) << i;
    const float envelope = m.getEnvelope();
    EXPECT_TRUE (std::isfinite (envelope));
    // The envelope may shrink during the long silence but must not reach zero.
    EXPECT_GT (envelope, 0.0f);
}

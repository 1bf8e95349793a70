#include "engine/dsp/ZoneFilter.h"

#include "engine/dsp/EnvelopeBank.h"
#include "engine/dsp/ScopedFlushDenormals.h"
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
    using Width = DspCpu::Width;
    constexpr int lanes = ZoneFilter::numLanes;
    constexpr double pi = 3.14159265358979323846;

    // The widths this machine runs: the reference always, the vector forms when the processor has them.
    using RendererTest::widthName;
    std::vector<Width> supportedWidths()   { return RendererTest::allWidths(); }

    /** Normalized "F.Mode" value of mode m (eight choices). */
    float modeValue (int m)   { return (float) m / 7.0f; }

    /** The filter's stability limit on q, as the block settings apply it. */
    float expectedQ (float targetF, float damping)
    {
        const float f = std::max (targetF, 0.0001f);
        return std::min ({ 2.0f / f - f * 0.5f, 2.0f, damping });
    }

    /** A filter with the block settings of a resonance, mode and limit in every lane. */
    std::unique_ptr<ZoneFilter> makeFilter (float rezo, int mode, float limitValue = 0.0f)
    {
        auto filter = std::make_unique<ZoneFilter>();
        filter->setBlockSettings (limitValue, 0.0f, rezo, modeValue (mode), lanes);
        return filter;
    }

    void setLaneFrequency (ZoneFilter& filter, int lane, float f)
    {
        filter.targetF[lane] = filter.currentF[lane] = f;
        filter.q[lane] = expectedQ (f, filter.damping);
    }

    /** Magnitude of one stage of the linear difference equations (the cubic term and the clamp left out) at
        angular frequency w: low' = low + f band, high = x - q band - low', band' = band + f high,
        notch = x - q band. */
    double analyticGain (int type, double f, double q, double w)
    {
        const std::complex<double> zi = std::polar (1.0, -w);   // one sample of delay
        const std::complex<double> d = (1.0 - zi) * (1.0 - zi) + f * q * zi * (1.0 - zi) + f * f * zi;
        std::complex<double> n;
        switch (type)
        {
            case 0:  n = f * f * zi; break;
            case 1:  n = f * (1.0 - zi); break;
            case 2:  n = (1.0 - zi) * (1.0 - zi); break;
            default: n = (1.0 - zi) * (1.0 - zi) + f * f * zi; break;
        }
        return std::abs (n / d);
    }

    /** Angular frequency where 2 sin (w / 2) = f: the band-pass peak of the difference equations. */
    double naturalFrequency (double f)   { return 2.0 * std::asin (f / 2.0); }

    /** Seeded random coefficients and state in every lane, within the ranges the filter can reach. */
    void randomise (ZoneFilter& filter, std::mt19937& rng, int mode)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f), state (-4.9f, 4.9f);
        filter.setBlockSettings (unit (rng), unit (rng), unit (rng), modeValue (mode), lanes);
        for (int i = 0; i < lanes; ++i)
        {
            filter.targetF[i] = 0.0001f + unit (rng) * 0.733f;
            filter.currentF[i] = 0.0001f + unit (rng) * 0.733f;
            filter.q[i] = expectedQ (filter.targetF[i], unit (rng) * 1.7f);
            filter.band1[i] = state (rng);
            filter.low1[i] = state (rng);
            filter.band2[i] = state (rng);
            filter.low2[i] = state (rng);
        }
    }

    /** Uniform noise in -1 to 1 from a xorshift generator: cheap enough for ten seconds of 32 lanes. */
    struct WhiteNoise
    {
        explicit WhiteNoise (unsigned seed) : state (seed | 1u) {}
        float next()
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
        }
        unsigned state;
    };

    /** Every float array of the filter, in one list, for comparing two filters lane by lane. */
    std::vector<const float*> arraysOf (const ZoneFilter& f)
    {
        return { f.targetF, f.limit, f.q, f.currentF, f.band1, f.low1, f.band2, f.low2 };
    }
}

TEST (ZoneFilter, InitialValuesInEveryLane)
{
    ZoneFilter filter;
    filter.band1[5] = 3.0f;
    filter.sampleRate = 96000.0f;
    filter.init();
    for (int i : { 0, 17, 31 })
    {
        EXPECT_FLOAT_EQ (filter.targetF[i], 0.001f);
        EXPECT_FLOAT_EQ (filter.currentF[i], 0.001f);
        EXPECT_FLOAT_EQ (filter.limit[i], 0.002f);
        EXPECT_EQ (filter.q[i], 0.0f);
    }
    EXPECT_EQ (filter.band1[5], 0.0f);
    EXPECT_EQ (filter.sampleRate, 96000.0f) << "init keeps the sample rate";
    EXPECT_EQ (filter.damping, 1.0f);
    EXPECT_EQ (filter.smoothCoefficient, 1.0f);
    EXPECT_FALSE (filter.smoothing);
}

TEST (ZoneFilter, ModeValuesChooseTypeAndStages)
{
    struct Case { float value; int type, twoStages; };
    for (auto c : { Case { 0.0f, 0, 0 }, Case { 0.2f, 1, 0 }, Case { 0.3f, 2, 0 }, Case { 0.5f, 3, 0 },
                    Case { 0.6f, 0, 1 }, Case { 0.75f, 1, 1 }, Case { 0.9f, 2, 1 }, Case { 1.0f, 3, 1 } })
    {
        ZoneFilter filter;
        filter.setBlockSettings (0.0f, 0.0f, 0.0f, c.value, lanes);
        EXPECT_EQ (filter.type, c.type) << c.value;
        EXPECT_EQ (filter.twoStages, c.twoStages) << c.value;
    }
}

TEST (ZoneFilter, EveryWholeModeStepDecodesToItsMode)
{
    // The stored value of mode k is k / 7 in float, which can land a hair below k when multiplied back.
    for (int k = 0; k < 8; ++k)
    {
        ZoneFilter filter;
        filter.setBlockSettings (0.0f, 0.0f, 0.0f, modeValue (k), lanes);
        EXPECT_EQ (filter.type, k % 4) << k;
        EXPECT_EQ (filter.twoStages, k >= 4 ? 1 : 0) << k;
    }
}

TEST (ZoneFilter, BlockSettingsFollowLimitSmoothAndResonance)
{
    ZoneFilter filter;
    filter.sampleRate = 48000.0f;
    for (int i = 0; i < lanes; ++i)
        filter.targetF[i] = 0.0001f * (float) (i + 1) * 20.0f;
    filter.targetF[3] = 0.00001f;   // below the floor of the stability limit
    filter.targetF[4] = 1.8f;       // where 2 / f - f / 2 is the smallest term
    filter.q[20] = -7.0f;           // a lane past the voice count keeps its damping

    filter.setBlockSettings (0.5f, 0.5f, 0.2f, 0.0f, 16);

    EXPECT_FLOAT_EQ (filter.limit[0], 0.25f * 0.2f + 0.002f);
    EXPECT_EQ (filter.limit[31], filter.limit[0]) << "every lane follows F.Limit";
    EXPECT_TRUE (filter.smoothing);
    const double open = 1.0 - (0.05 + 0.9 - 0.001);
    EXPECT_FLOAT_EQ (filter.smoothCoefficient, (float) (6.28319 / 48000.0 * open * open * 8000.0));
    EXPECT_NEAR (filter.damping, 2.0f * (1.0f - std::pow (0.2008f, 0.25f)), 1.0e-6f);

    EXPECT_FLOAT_EQ (filter.q[3], std::min (2.0f / 0.0001f - 0.00005f, std::min (2.0f, filter.damping)));
    EXPECT_FLOAT_EQ (filter.q[4], 2.0f / 1.8f - 0.9f);
    EXPECT_LT (filter.q[4], filter.damping);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (filter.q[i], expectedQ (filter.targetF[i], filter.damping)) << i;
    EXPECT_EQ (filter.q[20], -7.0f);

    struct Case { float rezo, damping; };
    for (auto c : { Case { 0.0f, 1.6443f }, Case { -0.5f, 1.6443f }, Case { 1.0f, 0.0f }, Case { 1.5f, 0.0f } })
    {
        filter.setBlockSettings (0.0f, 0.0f, c.rezo, 0.0f, 32);
        EXPECT_NEAR (filter.damping, c.damping, 1.0e-4f) << c.rezo;
        EXPECT_GE (filter.damping, 0.0f);
    }
    EXPECT_FALSE (filter.smoothing) << "F.Smooth 0 is off";
}

TEST (ZoneFilter, SmallSignalsFollowTheTransferFunction)
{
    // Each lane gets its own frequency coefficient and a sine at a multiple of its natural frequency; the
    // gain is fitted from the settled output. Amplitudes stay small so the cubic limit does not matter.
    struct LaneCase { float f; double ratio; };
    std::vector<LaneCase> cases;
    for (float f : { 0.02f, 0.1f, 0.3f, 0.734f })
        for (double ratio : { 0.25, 0.5, 0.9, 1.0, 1.1, 2.0, 3.0, 4.0 })
            if (ratio * naturalFrequency (f) < 0.95 * pi)
                cases.push_back ({ f, ratio });
    ASSERT_LE (cases.size(), (size_t) lanes);

    const double amplitude = 1.0e-3;
    const int settle = 20000, window = 8000;

    for (Width width : supportedWidths())
        for (int mode = 0; mode < 8; ++mode)
        {
            auto filter = makeFilter (0.2f, mode, 1.0f);
            for (size_t i = 0; i < cases.size(); ++i)
                setLaneFrequency (*filter, (int) i, cases[i].f);

            std::vector<double> ss (cases.size()), sc (cases.size()), cc (cases.size()), ys (cases.size()), yc (cases.size());
            alignas (32) float samples[lanes];
            for (int n = 0; n < settle + window; ++n)
            {
                for (int i = 0; i < lanes; ++i)
                {
                    const double w = i < (int) cases.size() ? cases[i].ratio * naturalFrequency (cases[i].f) : 0.0;
                    samples[i] = (float) (amplitude * std::sin (w * n));
                }
                filter->process (width, samples, lanes);
                if (n < settle)
                    continue;
                for (size_t i = 0; i < cases.size(); ++i)
                {
                    const double w = cases[i].ratio * naturalFrequency (cases[i].f);
                    const double s = std::sin (w * n), c = std::cos (w * n);
                    ss[i] += s * s; sc[i] += s * c; cc[i] += c * c;
                    ys[i] += samples[i] * s; yc[i] += samples[i] * c;
                }
            }

            const int type = mode % 4;
            for (size_t i = 0; i < cases.size(); ++i)
            {
                // Least-squares fit of a sin + b cos over the window.
                const double det = ss[i] * cc[i] - sc[i] * sc[i];
                const double a = (ys[i] * cc[i] - yc[i] * sc[i]) / det;
                const double b = (yc[i] * ss[i] - ys[i] * sc[i]) / det;
                const double measured = std::hypot (a, b) / amplitude;

                double expected = analyticGain (type, cases[i].f, filter->q[i], cases[i].ratio * naturalFrequency (cases[i].f));
                if (mode >= 4)
                    expected *= expected;   // two identical stages: twice the dB
                EXPECT_NEAR (measured, expected, 0.005 * expected + 2.0e-3)
                    << widthName (width) << " mode " << mode << " f " << cases[i].f << " ratio " << cases[i].ratio;
            }
        }
}

TEST (ZoneFilter, NaturalFrequencyGainIsOneOverQAndTheNotchIsDeep)
{
    // At 2 sin (w / 2) = f the low, band and high outputs all have gain 1 / q and the notch none: a check of
    // the analytic gain the transfer-function test relies on.
    for (double f : { 0.05, 0.3, 0.734 })
        for (double q : { 0.2, 0.66, 1.6 })
        {
            const double w = naturalFrequency (f);
            for (int type = 0; type < 3; ++type)
                EXPECT_NEAR (analyticGain (type, f, q, w), 1.0 / q, 1.0e-9) << type;
            EXPECT_NEAR (analyticGain (3, f, q, w), 0.0, 1.0e-9);
        }
}

TEST (ZoneFilter, FullResonanceWithWhiteNoiseStaysBoundedForTenSeconds)
{
    ScopedFlushDenormals noDenormals;
    const int samplesPerRun = 441000;   // 10 s at 44.1 kHz
    // SSE2 is the reference bit for bit, so the reference and the widest kernel cover every result.
    for (Width width : { Width::scalar, supportedWidths().back() })
        for (int mode = 0; mode < 8; ++mode)
            for (float limitValue : { 0.0f, 1.0f })
            {
                auto filter = makeFilter (1.0f, mode, limitValue);
                ASSERT_EQ (filter->damping, 0.0f);
                for (int i = 0; i < lanes; ++i)
                    setLaneFrequency (*filter, i, 0.0005f + 0.7335f * (float) i / (lanes - 1));

                WhiteNoise noise (1234u + (unsigned) mode);
                alignas (32) float samples[lanes];
                float peak = 0.0f;
                bool finite = true;
                for (int n = 0; n < samplesPerRun; ++n)
                {
                    for (float& s : samples)
                        s = noise.next();
                    filter->process (width, samples, lanes);
                    for (float s : samples)
                    {
                        finite = finite && std::isfinite (s);
                        peak = std::max (peak, std::fabs (s));
                    }
                }
                EXPECT_TRUE (finite) << widthName (width) << " mode " << mode;
                // Input 1 plus two clamped states per stage.
                EXPECT_LE (peak, mode >= 4 ? 1.0f + 4 * 4.9f : 1.0f + 2 * 4.9f) << widthName (width) << " mode " << mode;
                for (int i = 0; i < lanes; ++i)
                    for (const float* state : { filter->band1, filter->low1, filter->band2, filter->low2 })
                        ASSERT_LE (std::fabs (state[i]), 4.9f) << i;
            }
}

TEST (ZoneFilter, VectorKernelsMatchTheReference)
{
    // SSE2 repeats the reference's operations in its order, so it must agree bit for bit; AVX fuses
    // multiply-adds, which moves results by a few units of rounding.
    const float avxTolerance = 1.0e-5f;   // relative to the larger of 1 and the value
    const bool haveAvx = DspCpu::detectLevel() >= DspCpu::avx;
    float worstAvx = 0.0f;

    for (int voices : { 1, 4, 8, 16, 24, 32 })
        for (int mode = 0; mode < 8; ++mode)
        {
            std::mt19937 seedRng (77u * (unsigned) voices + (unsigned) mode);
            auto reference = std::make_unique<ZoneFilter>();
            randomise (*reference, seedRng, mode);
            auto sse2 = std::make_unique<ZoneFilter> (*reference);
            auto avx = std::make_unique<ZoneFilter> (*reference);

            std::mt19937 inputRng (5u + (unsigned) mode);
            std::uniform_real_distribution<float> input (-2.0f, 2.0f);
            for (int n = 0; n < 64; ++n)
            {
                alignas (32) float in[lanes], ref[lanes], s4[lanes], s8[lanes];
                for (float& s : in)
                    s = input (inputRng);
                std::memcpy (ref, in, sizeof in);
                std::memcpy (s4, in, sizeof in);
                std::memcpy (s8, in, sizeof in);

                reference->process (Width::scalar, ref, voices);
                sse2->process (Width::sse2, s4, voices);
                ASSERT_EQ (std::memcmp (ref, s4, sizeof ref), 0) << "voices " << voices << " mode " << mode << " sample " << n;
                if (! haveAvx)
                    continue;

                // The reference in groups of 8 covers the same lanes as the AVX kernel.
                auto reference8 = std::make_unique<ZoneFilter> (*avx);
                alignas (32) float r8[lanes];
                std::memcpy (r8, in, sizeof in);
                reference8->processScalar (r8, 0, DspCpu::roundedLanes (Width::avx, voices));
                avx->process (Width::avx, s8, voices);
                const auto r8Arrays = arraysOf (*reference8), avxArrays = arraysOf (*avx);
                for (int i = 0; i < lanes; ++i)
                {
                    float diff = std::fabs (r8[i] - s8[i]) / std::max (1.0f, std::fabs (r8[i]));
                    for (size_t a = 0; a < r8Arrays.size(); ++a)
                        diff = std::max (diff, std::fabs (r8Arrays[a][i] - avxArrays[a][i]) / std::max (1.0f, std::fabs (r8Arrays[a][i])));
                    worstAvx = std::max (worstAvx, diff);
                    ASSERT_LE (diff, avxTolerance) << "voices " << voices << " mode " << mode << " lane " << i;
                }
            }

            const auto refArrays = arraysOf (*reference), sseArrays = arraysOf (*sse2);
            for (size_t a = 0; a < refArrays.size(); ++a)
                EXPECT_EQ (std::memcmp (refArrays[a], sseArrays[a], sizeof (float) * lanes), 0)
                    << "array " << a << " voices " << voices << " mode " << mode;
        }

    if (! haveAvx)
        GTEST_SKIP() << "no AVX with FMA on this processor; SSE2 compared";
    RecordProperty ("worstAvxRelativeDifference", std::to_string (worstAvx));
}

namespace
{
    /** Frequency coefficient of a cutoff in Hz: g = fc / (2 rate) up to 1/8, w = pi g, f = 2 (w - w^2 / 6). */
    float coefficientOf (double cutoff, double rate)
    {
        const double w = std::min (cutoff / (2.0 * rate), 0.125) * 3.1415925;
        return (float) (2.0 * (w - w * w / 6.0));
    }

    /** A zone's amplitude and filter banks and its two filters, with no lane marked as started. */
    struct FilterZone
    {
        FilterZone (float rate, float smoothValue = 0.0f)
        {
            for (auto* f : { left.get(), right.get() })
            {
                f->sampleRate = rate;
                f->setBlockSettings (0.0f, smoothValue, 0.3f, 0.0f, lanes);
            }
            for (bool& s : amplitude->started)
                s = false;
        }

        void coefficients (float envelopeValue, float freqValue, int firstLane = 0, int count = lanes)
        {
            ZoneFilter::setLaneCoefficients (*left, *right, *amplitude, *filterBank, stepFilterSum, envelopeValue,
                                             freqValue, firstLane, count);
        }

        std::unique_ptr<ZoneFilter> left = std::make_unique<ZoneFilter>(), right = std::make_unique<ZoneFilter>();
        std::unique_ptr<EnvelopeBank> amplitude = std::make_unique<EnvelopeBank>(), filterBank = std::make_unique<EnvelopeBank>();
        alignas (32) float stepFilterSum[lanes] {};
    };
}

TEST (ZoneFilter, LaneCoefficientsFollowFrequencyEnvelopeAndSteps)
{
    struct Case { float rate, freq, envelope, envelopeOutput, steps; double cutoff; };
    const Case cases[] = {
        { 44100.0f, 1.0f, 0.5f, 1.0f, 0.0f, 11025.0 },                 // no envelope: the top cutoff
        { 44100.0f, 0.0f, 0.5f, 1.0f, 0.0f, 80.0 },                    // the floor
        { 44100.0f, 1.0f, 0.0f, 1.0f, 0.0f, 80.0 },                    // a full envelope pushes down to the floor
        { 44100.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.25 * 10945.0 + 80.0 },
        { 44100.0f, 0.5f, 1.0f, 0.25f, 0.0f, 0.5625 * 10945.0 + 80.0 },
        { 44100.0f, 0.5f, 0.5f, 0.0f, 0.3f, 0.64 * 10945.0 + 80.0 },   // the step filter sum adds
        { 44100.0f, 0.9f, 0.5f, 0.0f, 0.5f, 11025.0 },                 // clamped at the top
        { 44100.0f, 0.2f, 0.5f, 0.0f, -0.5f, 80.0 },                   // and at the bottom
        { 96000.0f, 1.0f, 0.5f, 0.0f, 0.0f, 11025.0 },
        { 22050.0f, 1.0f, 0.5f, 0.0f, 0.0f, 5512.5 },                  // g limited to 1/8 of the rate
    };

    for (const auto& c : cases)
    {
        FilterZone zone (c.rate);
        zone.left->currentF[9] = zone.right->currentF[9] = 0.5f;
        zone.filterBank->output[9] = c.envelopeOutput;
        zone.stepFilterSum[9] = c.steps;
        zone.left->targetF[12] = -3.0f;   // outside the group
        zone.coefficients (c.envelope, c.freq, 8, 4);

        const float f = coefficientOf (c.cutoff, c.rate);
        for (const ZoneFilter* filter : { zone.left.get(), zone.right.get() })
        {
            EXPECT_NEAR (filter->targetF[9], f, 2.0e-6f) << c.rate << " " << c.cutoff;
            EXPECT_EQ (filter->currentF[9], filter->targetF[9]) << "without smoothing the lane jumps";
            EXPECT_EQ (filter->q[9], expectedQ (filter->targetF[9], filter->damping));
        }
        EXPECT_EQ (zone.left->targetF[12], -3.0f);
    }

    FilterZone zone (44100.0f);
    zone.coefficients (0.5f, 1.0f);
    EXPECT_NEAR (zone.left->targetF[0], 0.734f, 5.0e-4f);
    EXPECT_NEAR (zone.left->targetF[31], 0.734f, 5.0e-4f);
}

TEST (ZoneFilter, VectorLaneCoefficientsAreTheReferenceBitForBit)
{
    // Random envelope outputs and step sums, with values past both clamps and ones that are not numbers, over
    // lane ranges that are not whole groups; smoothing on one filter only, so each keeps its own currentF.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-1.5f, 1.5f);
    for (Width width : { Width::sse2, Width::avx })
        for (float rate : { 22050.0f, 44100.0f, 96000.0f })
            for (int first : { 0, 3, 8 })
                for (int count : { 4, 8, 13, 24, 32 })
                {
                    FilterZone vector (rate), reference (rate);
                    for (auto* zone : { &vector, &reference })
                        zone->right->setBlockSettings (0.4f, 0.6f, 0.9f, 0.0f, lanes);
                    for (int i = 0; i < lanes; ++i)
                    {
                        const float out = i % 11 == 5 ? nan : value (random), step = i % 13 == 7 ? nan : value (random);
                        for (auto* zone : { &vector, &reference })
                        {
                            zone->filterBank->output[i] = out;
                            zone->stepFilterSum[i] = step;
                        }
                    }
                    const float envelope = value (random), freq = value (random);
                    ZoneFilter::setLaneCoefficients (*vector.left, *vector.right, *vector.amplitude, *vector.filterBank,
                                                     vector.stepFilterSum, envelope, freq, first, count, width);
                    ZoneFilter::setLaneCoefficients (*reference.left, *reference.right, *reference.amplitude,
                                                     *reference.filterBank, reference.stepFilterSum, envelope, freq,
                                                     first, count, Width::scalar);
                    for (int side = 0; side < 2; ++side)
                    {
                        const ZoneFilter& v = side == 0 ? *vector.left : *vector.right;
                        const ZoneFilter& r = side == 0 ? *reference.left : *reference.right;
                        const auto where = [&] { return ::testing::Message() << widthName (width) << " rate " << rate
                                                                             << " lanes " << first << "+" << count << " side " << side; };
                        ASSERT_EQ (std::memcmp (v.targetF, r.targetF, sizeof r.targetF), 0) << where();
                        ASSERT_EQ (std::memcmp (v.q, r.q, sizeof r.q), 0) << where();
                        ASSERT_EQ (std::memcmp (v.currentF, r.currentF, sizeof r.currentF), 0) << where();
                    }
                }
}

TEST (ZoneFilter, SmoothingMovesTheCutoffAFractionPerSample)
{
    FilterZone zone (44100.0f, 0.5f);
    ASSERT_TRUE (zone.left->smoothing);
    zone.coefficients (0.5f, 0.0f);   // started lanes jump; none are marked here
    EXPECT_FLOAT_EQ (zone.left->currentF[0], 0.001f) << "a smoothed lane keeps its coefficient until the kernel runs";

    const float target = zone.left->targetF[0], c = zone.left->smoothCoefficient;
    alignas (32) float samples[lanes] {};
    float expected = 0.001f;
    for (int n = 0; n < 100; ++n)
    {
        zone.left->process (Width::scalar, samples, lanes);
        expected += (target - expected) * c;
    }
    EXPECT_FLOAT_EQ (zone.left->currentF[0], expected);
}

TEST (ZoneFilter, AStartedLaneRestartsFromAClearedState)
{
    for (Width width : supportedWidths())
    {
        FilterZone zone (44100.0f);
        zone.left->setBlockSettings (0.0f, 0.7f, 0.95f, modeValue (5), lanes);   // resonant, smoothed, two stages
        zone.right->setBlockSettings (0.0f, 0.7f, 0.95f, modeValue (5), lanes);
        zone.coefficients (0.5f, 0.4f);

        // Ring every lane of both filters, then move the cutoff so the smoothed coefficient lags behind.
        alignas (32) float left[lanes], right[lanes];
        for (int n = 0; n < 300; ++n)
        {
            for (int i = 0; i < lanes; ++i)
                left[i] = right[i] = n == 0 ? 1.0f : 0.0f;
            zone.left->process (width, left, lanes);
            zone.right->process (width, right, lanes);
        }
        zone.coefficients (0.5f, 0.8f);
        ASSERT_NE (zone.left->band1[5], 0.0f);
        ASSERT_NE (zone.left->currentF[5], zone.left->targetF[5]);

        zone.amplitude->startNote (5, VoiceEvent::makeNoteOn (1, 60, 100));
        ASSERT_TRUE (zone.amplitude->started[5]);
        zone.coefficients (0.5f, 0.8f, 4, 4);
        EXPECT_FALSE (zone.amplitude->started[5]) << "the mark is cleared once";
        for (const ZoneFilter* filter : { zone.left.get(), zone.right.get() })
        {
            for (const float* state : { filter->band1, filter->low1, filter->band2, filter->low2 })
                EXPECT_EQ (state[5], 0.0f);
            EXPECT_EQ (filter->currentF[5], filter->targetF[5]);
            EXPECT_NE (filter->band1[4], 0.0f) << "a lane that did not start keeps ringing";
        }

        // From here lane 5 plays exactly as a lane of a fresh filter with the same coefficients.
        FilterZone fresh (44100.0f);
        fresh.left->setBlockSettings (0.0f, 0.7f, 0.95f, modeValue (5), lanes);
        fresh.right->setBlockSettings (0.0f, 0.7f, 0.95f, modeValue (5), lanes);
        fresh.amplitude->reset();   // every lane marked as started
        fresh.coefficients (0.5f, 0.8f);
        alignas (32) float freshLeft[lanes];
        for (int n = 0; n < 200; ++n)
        {
            for (int i = 0; i < lanes; ++i)
                left[i] = freshLeft[i] = std::sin (0.05f * (float) n);
            zone.left->process (width, left, lanes);
            fresh.left->process (width, freshLeft, lanes);
            ASSERT_EQ (left[5], freshLeft[5]) << widthName (width) << " sample " << n;
        }
    }
}

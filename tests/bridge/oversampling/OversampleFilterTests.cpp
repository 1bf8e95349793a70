#include "bridge/oversampling/OversampleFilter.h"
#include "ReferenceLowPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
    const int factors[] = { 2, 4, 6, 8, 12 };
    const double hostRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    /** The filter's response at f from its impulse response, long enough to have died away. */
    double measuredGainDb (float fs, double f)
    {
        OversampleFilter filter;
        filter.setCoefficients (fs);
        std::complex<double> sum;
        const double w = 2.0 * M_PI * f / (double) fs;
        for (int n = 0; n < (1 << 16); ++n)
            sum += (double) filter.process (n == 0 ? 1.0f : 0.0f) * std::polar (1.0, -w * n);
        return 20.0 * std::log10 (std::abs (sum));
    }

    /** Jury's test for one second-order section: both poles inside the unit circle. */
    bool stable (const OversampleFilter::Coefficients& c)
    {
        return std::abs (c.a2) < 1.0f && std::abs (c.a1) < 1.0f + c.a2;
    }
}

TEST (OversampleFilter, CoefficientsMatchTheDoublePrecisionDesignAtEveryFactorAndRate)
{
    std::vector<double> rates;
    for (double host : hostRates)
        for (int factor : factors)
            rates.push_back (host * factor);
    for (double low : { 22050.0, 22000.0, 16000.0, 11025.0 })   // low host rates doubled: the cut-off follows fs
        rates.push_back (2.0 * low);

    for (double fs : rates)
    {
        SCOPED_TRACE (fs);
        const auto c = OversampleFilter::coefficientsFor ((float) fs);
        const auto d = ReferenceLowPass::design ((double) (float) fs);
        // K and the rest are kept in float, so each coefficient is a few float steps from the exact value.
        const double tolerance = 2.0e-6;
        EXPECT_NEAR (c.b0, d.b0, tolerance);
        EXPECT_NEAR (c.b1, d.b1, tolerance);
        EXPECT_NEAR (c.b2, d.b2, tolerance);
        EXPECT_NEAR (c.a1, d.a1, tolerance);
        EXPECT_NEAR (c.a2, d.a2, tolerance);
        EXPECT_EQ (c.b1, 2.0f * c.b0);
        EXPECT_EQ (c.b2, c.b0);
    }
}

TEST (OversampleFilter, UnitDcGainAndNineDecibelsDownAtTheCutoff)
{
    // The three sections are each 3.01 dB down at the cut-off; the passband is flat and the stopband falls
    // as the prewarped Butterworth design says.
    for (double host : { 44100.0, 48000.0 })
        for (int factor : factors)
        {
            const float fs = (float) (host * factor);
            SCOPED_TRACE (testing::Message() << host << " x " << factor);
            EXPECT_NEAR (measuredGainDb (fs, 22000.0), -9.0309, 0.01);
            for (double f : { 0.0, 1000.0, 10000.0, 30000.0, 40000.0 })
            {
                if (f < fs / 2)
                {
                    EXPECT_NEAR (measuredGainDb (fs, f), ReferenceLowPass::designGainDb (f, fs), 0.01) << f;
                }
            }

            OversampleFilter filter;
            filter.setCoefficients (fs);
            float y = 0.0f;
            for (int n = 0; n < 20000; ++n)
                y = filter.process (0.75f);
            EXPECT_NEAR (y, 0.75f, 1.0e-4f) << "settled on a constant input";
        }
}

TEST (OversampleFilter, StaysStableWhereTheCutoffReachesTheOversampledNyquist)
{
    // At fs of 44 kHz or less 22 kHz is no longer below fs / 2, and just above it the float coefficients
    // sit on the edge: below 48.9 kHz the cut-off is 0.45 fs.
    for (double fs : { 8000.0, 22050.0, 32000.0, 43999.0, 44000.0, 44000.01, 44001.0, 44100.0, 48888.0,
                       48889.0, 88200.0, 2304000.0 })
    {
        SCOPED_TRACE (fs);
        const auto c = OversampleFilter::coefficientsFor ((float) fs);
        EXPECT_TRUE (stable (c));
        EXPECT_NEAR ((c.b0 + c.b1 + c.b2) / (1.0f + c.a1 + c.a2), 1.0f, 1.0e-4f);
    }
    for (double fs : { 22050.0, 44000.0, 44100.0 })
        EXPECT_NEAR (measuredGainDb ((float) fs, 0.45 * fs), -9.0309, 0.01) << fs;
    EXPECT_EQ (OversampleFilter::cutoffFor (44000.0f), 19800.0);
    EXPECT_EQ (OversampleFilter::cutoffFor (48889.0f), 22000.0);
}

TEST (OversampleFilter, RatesThatAreNotPositiveAndFinitePassTheInputUnchanged)
{
    for (float fs : { 0.0f, -88200.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity() })
    {
        OversampleFilter filter;
        filter.setCoefficients (fs);
        for (float x : { 0.5f, -1.0f, 0.25f })
            EXPECT_EQ (filter.process (x), x) << fs;
    }
}

TEST (OversampleFilter, ProcessesThroughThreeSectionsFromZeroState)
{
    // A new filter starts at rest, and a noisy run follows the double-precision cascade.
    for (float fs : { 88200.0f, 576000.0f })
    {
        OversampleFilter filter;
        for (int s = 0; s < OversampleFilter::sectionCount; ++s)
            EXPECT_EQ (filter.stateValue (s, 0) + filter.stateValue (s, 1), 0.0f);
        filter.setCoefficients (fs);
        ReferenceLowPass::Cascade reference;
        reference.setRate (fs);

        unsigned seed = 12345;
        double worst = 0.0;
        for (int n = 0; n < 50000; ++n)
        {
            seed = seed * 1664525u + 1013904223u;
            const float x = (float) (seed >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
            worst = std::max (worst, std::abs ((double) filter.process (x) - reference.run (x)));
        }
        EXPECT_LT (worst, 1.0e-4) << fs;
    }
}

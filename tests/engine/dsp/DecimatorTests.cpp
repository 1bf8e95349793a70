/*
 * Tests VoiceRenderer::decimate, the low-pass that takes oversampled audio down to one value per
 * output sample. A call filters the tap buffers in place and copies the last sub-sample of each
 * lane to the lane buffers. The scalar kernel is measured against the formula of the filter, then
 * a test follows when coefficients and state are renewed, and finally the vector kernels are
 * compared with the scalar one. Filter state carries over from call to call, so gain measurements
 * first let it settle.
 */
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

using namespace RendererTest;

namespace
{
    // Indexed by sub-sample, then lane. decimate overwrites the taps with its output, so a test
    // that needs a known input refills them before each call. 32 bytes is the size of one AVX
    // register.
    alignas (32) float tapLeft[64][32], tapRight[64][32];
    alignas (32) float laneLeft[32], laneRight[32];

    /** Gain in dB of the zone low-pass at f, the left channel of lane 2 measured against a unit sine fed to
        every sub-sample, after the sections settled. The right channel gets the sine negated. */
    double measuredGainDb (Rig& rig, double f, DspCpu::Width width)
    {
        const int oversampling = rig.engine.oversampling;
        const double rate = (double) rig.engine.sampleRate * oversampling;
        const double w = 2.0 * M_PI * f / rate;
        const long settle = (long) (rate * 0.01);
        // About 100 periods in whole samples. At x8 and 44.1 kHz the rate is 352800, so 20 kHz
        // gives 1764 measured samples after 3528 for settling.
        const long measured = (long) std::llround (std::round (100.0 * rate / f));   // whole cycles
        std::complex<double> sumLeft, sumRight;
        long k = 0;
        while (k < settle + measured)
        {
            for (int t = 0; t < oversampling; ++t)
            {
                // k moves on only while the output is read, so k + t continues the phase without a
                // jump between calls.
                const float x = (float) std::sin (w * (double) (k + t));
                for (int i = 0; i < 4; ++i)
                {
                    tapLeft[t][i] = x;
                    tapRight[t][i] = -x;
                }
            }
            rig.renderer->decimate (tapLeft, tapRight, laneLeft, laneRight, width, 4);
            for (int t = 0; t < oversampling; ++t, ++k)
                if (k >= settle && k < settle + measured)
                {
                    // Correlating with a phasor turning at the same frequency picks out this sine
                    // alone; the right channel is negated back so that both sums should agree.
                    const auto turn = std::polar (1.0, -w * (double) k);
                    sumLeft += (double) tapLeft[t][2] * turn;
                    sumRight += (double) -tapRight[t][2] * turn;
                }
        }
        EXPECT_NEAR (std::abs (sumLeft), std::abs (sumRight), std::abs (sumLeft) * 1.0e-5) << "both channels alike";
        // A sine of amplitude A correlates to A N / 2 over N samples, hence the factor 2; a gain
        // of 1 reads 0 dB.
        return 20.0 * std::log10 (2.0 * std::abs (sumLeft) / (double) measured);
    }

    /** Three identical second-order Butterworth sections at 22 kHz, bilinear with prewarping. */
    double designGainDb (double f, double rate)
    {
        const double ratio = std::tan (M_PI * f / rate) / std::tan (M_PI * 22000.0 / rate);
        // One section has the power gain 1 / (1 + ratio^4), and three in series multiply, which
        // adds their dB. At 22 kHz the ratio is 1, so 3 times -3.01 gives -9.03 dB.
        return 3.0 * -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));
    }
}

TEST (Decimator, DcGainIsOneAndTheCutoffHoldsAtEveryFactorAndRate)
{
    // Measured here: -9.03 dB at 22 kHz at every factor and rate (prewarped); at 20 kHz -6.74 dB (x8 at 44.1 and
    // 48 kHz) to -6.78 dB (x32 and up); within 0.02 dB of the design. DC comes out within 3e-4 of 1 (1.7e-4 off
    // at x64 and 96 kHz, from the float coefficients).
    for (float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
        for (int oversampling : oversamplingFactors)
        {
            const auto where = ::testing::Message() << oversampling << "x at " << sampleRate;
            Rig rig (sampleRate, oversampling);

            // A constant 1 for 20000 output samples, about 0.2 s at 96 kHz, leaves only the DC
            // gain in the output.
            for (int s = 0; s < 20000; ++s)
            {
                for (int t = 0; t < oversampling; ++t)
                    for (int i = 0; i < 4; ++i)
                        tapLeft[t][i] = tapRight[t][i] = 1.0f;
                rig.renderer->decimate (tapLeft, tapRight, laneLeft, laneRight, DspCpu::Width::scalar, 4);
            }
            recordNumber (("dc_error_x" + std::to_string (oversampling) + "_" + std::to_string ((int) sampleRate)).c_str(),
                          laneLeft[0] - 1.0f);
            EXPECT_NEAR (laneLeft[0], 1.0f, 3.0e-4f) << where;
            EXPECT_NEAR (laneRight[3], 1.0f, 3.0e-4f) << where;

            const double rate = (double) sampleRate * oversampling;
            for (double f : { 20000.0, 22000.0, 1000.0 })
            {
                // The state still holds the input of the step before; the settling time in
                // measuredGainDb keeps it out of the sum.
                const double gain = measuredGainDb (rig, f, DspCpu::Width::scalar);
                const std::string name = "db_at_" + std::to_string ((int) f) + "_x" + std::to_string (oversampling) + "_"
                                         + std::to_string ((int) sampleRate);
                recordNumber (name.c_str(), gain);
                EXPECT_NEAR (gain, designGainDb (f, rate), 0.02) << where << " at " << f << " Hz";
                if (f == 22000.0)
                {
                    EXPECT_NEAR (gain, -9.03, 0.02) << where;
                }
                else if (f == 20000.0)
                {
                    EXPECT_TRUE (gain < -6.6 && gain > -6.9) << where << ": " << gain;
                }
            }
        }
}

TEST (Decimator, KeepsTheLastSubSampleAndRedesignsForANewRate)
{
    Rig rig (44100.0f, 16);
    auto& r = *rig.renderer;
    // Stays 0 until the first decimate call, which designs the filter for 16 times 44100.
    EXPECT_EQ (r.decimationRate, 0.0f);

    for (int t = 0; t < 16; ++t)
        for (int i = 0; i < 32; ++i)
            tapLeft[t][i] = tapRight[t][i] = (float) (t * 32 + i);
    r.decimate (tapLeft, tapRight, laneLeft, laneRight, DspCpu::Width::scalar, 32);
    EXPECT_EQ (r.decimationRate, 16.0f * 44100.0f);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (laneLeft[i], tapLeft[15][i]);
        EXPECT_EQ (laneRight[i], tapRight[15][i]);
    }
    // Guards the equalities above against passing on lanes that are all the same.
    EXPECT_GT (laneLeft[31], laneLeft[0]);

    // "Quality" and the sample rate both change the oversampled rate; the next sample uses the new design.
    const float before = r.decimationCoefficients[0];
    // The second argument is not the factor itself: 32 leads to 64 sub-samples, hence the rate
    // expected below.
    rig.engine.update (44100.0f, 32, &rig.fine, &rig.bendRange, &rig.glide, &rig.bend, 1.0f);
    r.decimate (tapLeft, tapRight, laneLeft, laneRight, DspCpu::Width::scalar, 32);
    EXPECT_EQ (r.decimationRate, 64.0f * 44100.0f);
    EXPECT_LT (r.decimationCoefficients[0], before);

    rig.engine.update (96000.0f, 32, &rig.fine, &rig.bendRange, &rig.glide, &rig.bend, 1.0f);
    // Checked before the next decimate call, so the state must be zero as soon as update returns.
    EXPECT_EQ (r.decimationState[0][2][1][7], 0.0f) << "a new rate starts the low-pass from rest";
    r.decimate (tapLeft, tapRight, laneLeft, laneRight, DspCpu::Width::scalar, 32);
    EXPECT_EQ (r.decimationRate, 64.0f * 96000.0f);
}

TEST (Decimator, VectorKernelsMatchTheScalarReference)
{
    // SSE2 keeps the reference's order: bit-exact. AVX fuses multiply-adds and shares a0 x between the terms; at
    // x64 the poles lie near 1, so the rounding differences ring for a while: with full-scale noise in, outputs
    // stay within 5e-5 of the reference (9e-6 measured over 400 samples).
    const float avxTolerance = 5.0e-5f;
    double worst = 0.0;
    for (auto width : vectorWidths())
        for (int voices : voiceCounts)
            for (int oversampling : oversamplingFactors)
                for (float sampleRate : { 44100.0f, 96000.0f })
                {
                    // Width and sample rate are left out of the seed, so runs that differ only in
                    // those get the same noise.
                    RandomLanes random ((std::uint32_t) (voices * 131 + oversampling));
                    std::uniform_real_distribution<float> input (-1.0f, 1.0f);
                    Rig rig (sampleRate, oversampling, voices);
                    auto reference = std::make_unique<VoiceRenderer> (*rig.renderer);
                    alignas (32) float refLeft[64][32], refRight[64][32];
                    // Vector kernels may fill lanes past the voice count; the reference runs over
                    // the same laneCount so those lanes can be compared too.
                    const int laneCount = DspCpu::roundedLanes (width, voices);

                    for (int s = 0; s < 60; ++s)
                    {
                        // All 32 lanes get noise, also those outside the group; state that stays 0
                        // there shows they were not processed.
                        for (int t = 0; t < 64; ++t)
                            for (int i = 0; i < 32; ++i)
                            {
                                refLeft[t][i] = tapLeft[t][i] = input (random.random);
                                refRight[t][i] = tapRight[t][i] = input (random.random);
                            }
                        rig.renderer->decimate (tapLeft, tapRight, laneLeft, laneRight, width, voices);
                        reference->decimate (refLeft, refRight, laneLeft, laneRight, DspCpu::Width::scalar, laneCount);

                        for (int t = 0; t < oversampling; ++t)
                            for (int i = 0; i < laneCount; ++i)
                            {
                                // A lambda, because the text is then built only when an assertion
                                // fails.
                                const auto where = [&] { return ::testing::Message() << widthName (width) << " voices " << voices
                                                                                     << " x" << oversampling << " at " << sampleRate
                                                                                     << " sample " << s << " t " << t << " lane " << i; };
                                if (width == DspCpu::Width::sse2)
                                {
                                    ASSERT_EQ (tapLeft[t][i], refLeft[t][i]) << where();
                                    ASSERT_EQ (tapRight[t][i], refRight[t][i]) << where();
                                }
                                else
                                {
                                    worst = std::max (worst, (double) std::fabs (tapLeft[t][i] - refLeft[t][i]));
                                    ASSERT_NEAR (tapLeft[t][i], refLeft[t][i], avxTolerance) << where();
                                    ASSERT_NEAR (tapRight[t][i], refRight[t][i], avxTolerance) << where();
                                }
                            }
                        for (int i = laneCount; i < 32; ++i)
                            ASSERT_EQ (rig.renderer->decimationState[1][2][0][i], 0.0f) << "lanes beyond the group stay at rest";
                    }
                }
    recordNumber ("avx_worst_difference", worst);
}

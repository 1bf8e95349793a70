#pragma once

#include "DspCpu.h"

#include <cstdint>

struct EnvelopeBank;

/** The resonant filter of one channel of a zone, for all 32 lanes: a Chamberlin state-variable filter with
    a cubic soft limit on its band state, as low-pass, band-pass, high-pass or notch, in one stage (12 dB per
    octave) or two identical stages ("+" modes, 24 dB). A zone has a left and a right one with the same
    coefficients. */
struct alignas (32) ZoneFilter
{
    static constexpr int numLanes = 32;

    alignas (32) float targetF[numLanes];    // frequency coefficient the lane moves to
    alignas (32) float limit[numLanes];      // soft-limit coefficient before scaling by damping
    alignas (32) float q[numLanes];          // damping of the lane, limited for stability
    alignas (32) float currentF[numLanes];
    alignas (32) float band1[numLanes];
    alignas (32) float low1[numLanes];
    alignas (32) float band2[numLanes];
    alignas (32) float low2[numLanes];
    float sampleRate = 44100.0f;
    int twoStages = 0;
    int type = 0;                            // 0 low-pass, 1 band-pass, 2 high-pass, 3 notch
    bool smoothing = false;
    float smoothCoefficient = 1.0f;
    float damping = 1.0f;

    // While the cutoff is the same for every lane and sample (no filter envelope depth, no step filter), the
    // lanes in steadyLanes hold the coefficients of steadyFreq at steadyRate, with the smoothing flag as it
    // was: they are not worked out again until one of these changes.
    std::uint32_t steadyLanes = 0;
    float steadyFreq = 0.0f;
    float steadyRate = 0.0f;
    bool steadySmoothing = false;

    ZoneFilter() noexcept   { init(); }

    /** The initial coefficients and a cleared state in every lane (the sample rate stays). */
    void init() noexcept;

    /** Per-block settings from the normalized "F.Limit", "F.Smooth", "F.Rezo" and "F.Mode" values. */
    void setBlockSettings (float limitValue, float smoothValue, float rezoValue, float modeValue,
                           int voiceCount) noexcept;

    /** Per-sample coefficients of lanes [firstLane, firstLane + count) for a zone's two filters: the cutoff
        from "F.Freq", the filter envelope scaled by "F.Envelope" and the step filter sums. A lane the
        amplitude bank marked `started` starts again from a cleared state (the mark is cleared). keepSteady (only
        where no step filter adds to the cutoff): while the envelope depth is 0, lanes whose cutoff is the same
        as when it was last worked out keep what they hold (the same values). */
    static void setLaneCoefficients (ZoneFilter& left, ZoneFilter& right, EnvelopeBank& amplitudeBank,
                                     const EnvelopeBank& filterBank, const float* stepFilterSum,
                                     float envelopeValue, float freqValue, int firstLane, int count,
                                     DspCpu::Width width = DspCpu::Width::scalar, bool keepSteady = false) noexcept;

    /** The inputs of the per-sample coefficients of a group of lanes. */
    struct LaneInputs
    {
        const float* envelopeOutput;   // the filter bank's outputs
        const float* stepFilterSum;
        float envelopeDepth;           // "F.Envelope" x 2 - 1
        float freqValue;               // "F.Freq"
    };
    /** The reference of the coefficients of lanes [first, end) for both filters: targetF, q, and currentF
        when the filter does not smooth (the started lanes are the caller's). */
    static void laneCoefficientsScalar (ZoneFilter& left, ZoneFilter& right, const LaneInputs& in, int first,
                                        int end) noexcept;

    /** Filters samples[firstLane] to samples[firstLane + 3] (or + 7) in place. */
    void process4 (float* samples, int firstLane) noexcept;
    void process8 (float* samples, int firstLane) noexcept;
    /** The plain reference of the kernel, for lanes [firstLane, firstLane + count). */
    void processScalar (float* samples, int firstLane, int count) noexcept;

    /** Runs the kernel of the width over lanes [firstLane, firstLane + laneCount); firstLane starts a group. */
    void process (DspCpu::Width width, float* samples, int laneCount, int firstLane = 0) noexcept;
};

/** The vector forms of the kernel, each in its own translation unit (the AVX one compiled for AVX and FMA):
    SSE2 gives the reference's results bit for bit, AVX fuses multiply-adds. */
namespace ZoneFilterKernels
{
    void processSse2 (ZoneFilter& filter, float* samples, int firstLane) noexcept;
    /** laneCoefficientsScalar four lanes at a time, bit for bit (end - first a multiple of 4); it serves
        the AVX width too, as these values must not take fused multiply-adds. */
    void laneCoefficientsSse2 (ZoneFilter& left, ZoneFilter& right, const ZoneFilter::LaneInputs& in, int first,
                               int end) noexcept;
    void processAvx (ZoneFilter& filter, float* samples, int firstLane) noexcept;
}

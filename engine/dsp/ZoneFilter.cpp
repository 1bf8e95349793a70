/*
 * Works out the coefficients of a zone's two filters and runs their lanes one sample at a time.
 * setBlockSettings fixes the limit, smoothing, damping and mode; setLaneCoefficients then turns
 * the cutoff inputs into targetF and q, and process moves currentF toward targetF and filters the
 * samples in place. The coefficient step has to come before process in each sample, as it also
 * clears the lanes whose voice has just started. The band and low states carry the signal's
 * history from one call to the next, so every lane needs its samples in order.
 */
#include "ZoneFilter.h"

#include "EnvelopeBank.h"
#include "StepDecode.h"

#include <cmath>
#include <initializer_list>

namespace
{
    constexpr float stateLimit = 4.9f;
    constexpr float minimumF = 0.0001f;

    // High and notch outputs do not pass through here; only the two stored states are held to plus
    // or minus 4.9.
    inline float clampState (float v) noexcept   { return v < -stateLimit ? -stateLimit : (v > stateLimit ? stateLimit : v); }

    /** The damping a lane may use: the filter turns unstable when q reaches 2 / f - f / 2. */
    inline float stableQ (float targetF, float damping) noexcept
    {
        // The floor keeps the division finite when the coefficient is 0.
        const float f = targetF > minimumF ? targetF : minimumF;
        // At f = 0.5 this gives 4 - 0.25 = 3.75, so the cap of 2 below applies and the damping
        // decides.
        float q = 2.0f / f - f * 0.5f;
        q = q < 2.0f ? q : 2.0f;
        return q < damping ? q : damping;
    }

    /** One stage of the reference kernel: advances band and low, returns the output of the type. */
    inline float stage (float x, float& band, float& low, float f, float q, float k, int type) noexcept
    {
        // The old band value feeds every term below; using the updated one would change the
        // filter.
        const float b = band;
        const float newLow = low + f * b;
        // High uses the new low before it is clamped. The vector kernels do the same, and must to
        // agree with this one.
        const float high = x - q * b - newLow;
        // The cubic term pulls the band back toward zero, hardly at all for small values and
        // strongly for large ones.
        const float newBand = b + f * high - k * (b * b * b);
        const float notch = x - q * b;
        band = clampState (newBand);
        low = clampState (newLow);
        switch (type)
        {
            case 0:  return low;
            case 1:  return band;
            case 2:  return high;
            default: return notch;
        }
    }
}

void ZoneFilter::init() noexcept
{
    for (int i = 0; i < numLanes; ++i)
    {
        // Placeholders that keep the filter valid until the first coefficients arrive; 0.002 is
        // also the limit that a limitValue of 0 gives.
        targetF[i] = 0.001f;
        limit[i] = 0.002f;
        q[i] = 0.0f;
        currentF[i] = targetF[i];
        band1[i] = low1[i] = band2[i] = low2[i] = 0.0f;
    }
    twoStages = 0;
    type = 0;
    smoothing = false;
    smoothCoefficient = 1.0f;
    damping = 1.0f;
    // No lane counts as worked out, so the next steady call computes them all again.
    steadyLanes = 0;
}

void ZoneFilter::setBlockSettings (float limitValue, float smoothValue, float rezoValue, float modeValue,
                                   int voiceCount) noexcept
{
    // Runs from 0.002 at 0 to 0.202 at 1, with 0.052 at 0.5.
    const float laneLimit = limitValue * limitValue * 0.2f + 0.002f;
    for (int i = 0; i < numLanes; ++i)
        limit[i] = laneLimit;

    smoothing = smoothValue != 0.0f;
    const double s = smoothValue;
    const double open = 1.0 - (0.1 * s + 0.9 - 0.001);
    // A larger smoothValue makes a slower glide: at 44100 Hz about 0.0116 per sample near 0, and
    // about 0.0000011 at 1. With smoothing off the coefficient is still set, but currentF already
    // equals targetF, so the glide adds nothing.
    smoothCoefficient = (float) (6.28319 / (double) sampleRate * open * open * 8000.0);

    const float rezo = rezoValue > 0.0f ? rezoValue : 0.0f;
    // Resonance lowers the damping, from about 1.64 at rezo 0 to about 0 at 1. Above 1 the result
    // would be negative, hence the floor below.
    const float d = 2.0f * (1.0f - std::pow (rezo * 0.999f + 0.001f, 0.25f));
    damping = d > 0.0f ? d : 0.0f;

    const int lanes = StepDecode::clamp (voiceCount, 0, numLanes);
    // Lanes that setLaneCoefficients skips as steady get the new damping only here.
    for (int i = 0; i < lanes; ++i)
        q[i] = stableQ (targetF[i], damping);

    // Values 4 to 7 are the types 0 to 3 again in two stages: m = 5 gives type 1 with twoStages
    // set.
    const int m = StepDecode::clamp (StepDecode::truncate ((double) modeValue * 7.0), 0, 7);
    twoStages = m >= 4 ? 1 : 0;
    type = m >= 4 ? m - 4 : m;
}

void ZoneFilter::laneCoefficientsScalar (ZoneFilter& left, ZoneFilter& right, const LaneInputs& in, int first,
                                         int end) noexcept
{
    // Twice the sample rate, despite the name; taken from the left filter for both.
    const float halfRate = 2.0f * left.sampleRate;

    // Both filters of the zone take the same coefficient; only their damping may limit q differently.
    for (int i = first; i < end; ++i)
    {
        float x = in.envelopeDepth * in.envelopeOutput[i] + in.freqValue + in.stepFilterSum[i];
        x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
        // With x = 0.5 the cutoff is 2816.25; at 44100 Hz g is then about 0.0319 and f about
        // 0.197. With x = 1 it is 11025, which gives g = 0.125, exactly the cap below.
        const float cutoff = x * x * 10945.0f + 80.0f;
        float g = cutoff / halfRate;
        g = g < 0.0f ? 0.0f : (g > 0.125f ? 0.125f : g);
        const float w = g * 3.1415925f;
        const float f = 2.0f * (w - w * w / 6.0f);
        // Passing 2 leaves the damping out, so the costly part is shared and each filter applies
        // its own damping below.
        const float qLimit = stableQ (f, 2.0f);
        for (ZoneFilter* z : { &left, &right })
        {
            z->targetF[i] = f;
            z->q[i] = qLimit < z->damping ? qLimit : z->damping;
            // A smoothing filter keeps its currentF, which the kernel then moves toward the new
            // target.
            if (! z->smoothing)
                z->currentF[i] = f;
        }
    }
}

void ZoneFilter::setLaneCoefficients (ZoneFilter& left, ZoneFilter& right, EnvelopeBank& amplitudeBank,
                                      const EnvelopeBank& filterBank, const float* stepFilterSum,
                                      float envelopeValue, float freqValue, int firstLane, int count,
                                      DspCpu::Width width, bool keepSteady) noexcept
{
    const int first = StepDecode::clamp (firstLane, 0, numLanes);
    const int end = StepDecode::clamp (firstLane + count, first, numLanes);
    const LaneInputs in { filterBank.output, stepFilterSum, envelopeValue * 2.0f - 1.0f, freqValue };

    // With no envelope depth every lane's cutoff input is "F.Freq" itself (the filter envelope's outputs are
    // finite, so depth 0 adds a zero, and the caller asks only with no step filter): the coefficients are
    // those of the last time for the lanes that hold them. A lane's q, which the block settings also write,
    // is the same from both.
    const bool steady = keepSteady && in.envelopeDepth == 0.0f;
    // One bit per lane: lanes 4 to 7 give 0xF0. The shift is done in 64 bits because a full range
    // shifts by 32, which a 32-bit value does not allow.
    const std::uint32_t lanes = end > first ? (std::uint32_t) ((((std::uint64_t) 1 << (end - first)) - 1) << first) : 0u;
    const auto holds = [&] (const ZoneFilter& z)
    {
        // Both filters are compared with the left one's rate, since their coefficients are
        // computed from it.
        return z.steadyFreq == freqValue && z.steadyRate == left.sampleRate && z.steadySmoothing == z.smoothing;
    };

    // One lane without its mark in either filter is enough to compute the whole range again.
    if (! steady || ! holds (left) || ! holds (right) || (left.steadyLanes & right.steadyLanes & lanes) != lanes)
    {
        int vectorEnd = first;
        if (width != DspCpu::Width::scalar)
        {
            // Whole groups of four counted from first; a range of 10 lanes leaves the last 2 to
            // the scalar loop.
            vectorEnd = first + (end - first) / 4 * 4;
            ZoneFilterKernels::laneCoefficientsSse2 (left, right, in, first, vectorEnd);
        }
        laneCoefficientsScalar (left, right, in, vectorEnd, end);

        for (ZoneFilter* z : { &left, &right })
        {
            if (! steady)
            {
                // These coefficients include an envelope or step value, so no mark may survive,
                // even for lanes outside the range.
                z->steadyLanes = 0;
                continue;
            }
            if (! holds (*z))
            {
                // The other lanes' marks belong to the old frequency, rate or smoothing flag and
                // must go before the new ones are recorded.
                z->steadyLanes = 0;
                z->steadyFreq = freqValue;
                z->steadyRate = left.sampleRate;
                z->steadySmoothing = z->smoothing;
            }
            // Added to the existing marks, so calls for separate ranges at the same frequency
            // build up the full set.
            z->steadyLanes |= lanes;
        }
    }

    // Runs on the steady path too, since a voice can start while its coefficients stay the same.
    for (int i = first; i < end; ++i)
    {
        if (! amplitudeBank.started[i])
            continue;
        amplitudeBank.started[i] = false;
        for (ZoneFilter* z : { &left, &right })
        {
            // A new voice begins at its own cutoff instead of gliding from the one the lane had
            // before.
            z->currentF[i] = z->targetF[i];
            z->band1[i] = z->low1[i] = z->band2[i] = z->low2[i] = 0.0f;
        }
    }
}

void ZoneFilter::processScalar (float* samples, int firstLane, int count) noexcept
{
    for (int i = firstLane; i < firstLane + count; ++i)
    {
        currentF[i] += (targetF[i] - currentF[i]) * smoothCoefficient;
        const float f = currentF[i];
        // With damping 0 the soft limit vanishes, and the clamp alone bounds the states.
        const float k = limit[i] * damping;
        float y = stage (samples[i], band1[i], low1[i], f, q[i], k, type);
        if (twoStages != 0)
            y = stage (y, band2[i], low2[i], f, q[i], k, type);
        samples[i] = y;
    }
}

void ZoneFilter::process4 (float* samples, int firstLane) noexcept
{
    ZoneFilterKernels::processSse2 (*this, samples, firstLane);
}

void ZoneFilter::process8 (float* samples, int firstLane) noexcept
{
    ZoneFilterKernels::processAvx (*this, samples, firstLane);
}

void ZoneFilter::process (DspCpu::Width width, float* samples, int laneCount, int firstLane) noexcept
{
    // Whole groups: the lanes past the voice count are filtered too and never heard.
    const int first = StepDecode::clamp (firstLane, 0, numLanes);
    // The sample buffer must reach to the end of the rounded group, as those extra lanes are read
    // and written.
    const int end = first + StepDecode::clamp (DspCpu::roundedLanes (width, laneCount), 0, numLanes - first);
    switch (width)
    {
        // The kernels load the filter's arrays with aligned instructions, so first must be a
        // multiple of 8 here and of 4 for SSE2.
        case DspCpu::Width::avx:
            for (int i = first; i + 8 <= end; i += 8)
                process8 (samples, i);
            break;
        case DspCpu::Width::sse2:
            for (int i = first; i + 4 <= end; i += 4)
                process4 (samples, i);
            break;
        case DspCpu::Width::scalar:
            processScalar (samples, first, end - first);
            break;
    }
}

// The plain reference of the renderer's kernels, one lane at a time; the vector forms are tested against it.
#include "VoiceRenderer.h"

namespace
{
    using VoiceRendererKernels::Merge;

    // One plain loop per case, which the compiler vectorises.
    template <Merge merge, bool twoRenderers>
    void mergeRows (float (*tap)[32], const float (*first)[32], const float (*second)[32], float boost, int subSamples,
                    int firstLane, int laneCount) noexcept
    {
        for (int t = 0; t < subSamples; ++t)
        {
            float* out = tap[t];
            const float* a = first[t];
            const float* b = twoRenderers ? second[t] : first[t];
            for (int i = firstLane; i < firstLane + laneCount; ++i)
            {
                const float layer = twoRenderers ? a[i] + b[i] : a[i];
                if (merge == Merge::assign)
                    out[i] = 0.0f + layer * boost;
                else if (merge == Merge::add)
                    out[i] += layer * boost;
                else
                    out[i] = out[i] * layer * boost;
            }
        }
    }

    template <Merge merge>
    void mergeRows (float (*tap)[32], const float (*first)[32], const float (*second)[32], float boost, int subSamples,
                    int firstLane, int laneCount) noexcept
    {
        if (second != nullptr)
            mergeRows<merge, true> (tap, first, second, boost, subSamples, firstLane, laneCount);
        else
            mergeRows<merge, false> (tap, first, nullptr, boost, subSamples, firstLane, laneCount);
    }
}

void VoiceRendererKernels::mergeScalar (float (*tap)[32], const float (*first)[32], const float (*second)[32],
                                        const MergeArgs& args) noexcept
{
    switch (args.merge)
    {
        case Merge::none:     break;
        case Merge::assign:   mergeRows<Merge::assign> (tap, first, second, args.boost, args.subSamples, args.firstLane, args.laneCount); break;
        case Merge::add:      mergeRows<Merge::add> (tap, first, second, args.boost, args.subSamples, args.firstLane, args.laneCount); break;
        case Merge::multiply: mergeRows<Merge::multiply> (tap, first, second, args.boost, args.subSamples, args.firstLane, args.laneCount); break;
    }
}

void VoiceRendererKernels::renderScalar (VoiceRenderer& r, const RenderArgs& args) noexcept
{
    const float cycle = VoiceRenderer::cycleLength;
    const float roundingOffset = 12582912.0f;

    for (int i = args.firstLane; i < args.firstLane + args.laneCount; ++i)
    {
        if (args.glide)
            r.currentIncrement[i] += (r.targetIncrement[i] - r.currentIncrement[i]) * args.glideCoefficient;

        const float* w = r.wave[i];
        const float increment = r.currentIncrement[i];
        float phase = r.phase[i];
        float carry = r.phaseCarry[i];

        for (int t = 0; t < args.oversampling; ++t)
        {
            // n rounds to nearest, ties to even, so f lies in [-0.5, 0.5]: adding 1.5 * 2^23 leaves no fraction
            // bits, so the sum itself rounds (the default rounding mode, as the vector conversions use).
            const int n = (int) ((phase + roundingOffset) - roundingOffset);
            const float f = phase - (float) n;
            const float y0 = w[n], y1 = w[n + 1], y2 = w[n + 2], y3 = w[n + 3];

            const float c1 = 0.5f * (y2 - y0);
            const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
            const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
            const float value = ((c3 * f + c2) * f + c1) * f + y1;

            const float s = value * r.voiceGain[i] * r.crossfadeGain[i];
            r.subLeft[t][i] = s * r.leftGain[i];
            r.subRight[t][i] = s * r.rightGain[i];

            // Compensated sum: a plain float sum loses up to half a unit of 1200 per sub-sample, which at low
            // notes and 64 sub-samples detunes by cents.
            const float step = increment - carry;
            const float next = phase + step;
            carry = (next - phase) - step;
            phase = next;
            if (phase >= cycle)
                phase -= cycle;
        }

        r.phase[i] = phase;
        r.phaseCarry[i] = carry;

        if (r.crossfadeActive)
        {
            // Limited to 0 to 1 as the vector min and max limit it (a step that is not a number gives 0).
            const float g = r.crossfadeGain[i] + r.crossfadeStep[i];
            const float low = g > 0.0f ? g : 0.0f;
            r.crossfadeGain[i] = low < 1.0f ? low : 1.0f;
        }
    }

    // The reference merges after rendering, as a separate pass; the vector forms merge as they write.
    if (args.merge != Merge::none)
    {
        const MergeArgs merge { args.laneCount, args.oversampling, args.merge, args.boost, args.firstLane };
        mergeScalar (args.tapLeft, r.subLeft, nullptr, merge);
        mergeScalar (args.tapRight, r.subRight, nullptr, merge);
    }
}

void VoiceRendererKernels::decimateScalar (VoiceRenderer& r, float (*tapLeft)[32], float (*tapRight)[32],
                                           const DecimateArgs& args) noexcept
{
    const float* k = r.decimationCoefficients;
    const float a0 = k[0], a1 = k[1], a2 = k[2], b1 = k[3], b2 = k[4];

    for (int channel = 0; channel < 2; ++channel)
    {
        float (*tap)[32] = channel == 0 ? tapLeft : tapRight;
        auto& state = r.decimationState[channel];

        for (int i = args.firstLane; i < args.firstLane + args.laneCount; ++i)
        {
            for (int t = 0; t < args.oversampling; ++t)
            {
                float x = tap[t][i];
                for (int section = 0; section < 3; ++section)
                {
                    float& s1 = state[section][0][i];
                    float& s2 = state[section][1][i];
                    const float y = a0 * x + s1;
                    s1 = a1 * x - b1 * y + s2;
                    s2 = a2 * x - b2 * y;
                    x = y;
                }
                tap[t][i] = x;
            }
        }
    }
}

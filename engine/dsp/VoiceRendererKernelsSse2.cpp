// The renderer's kernels four lanes at a time, in the reference's order of operations (bit-exact with it).
#include "VoiceRenderer.h"

#include <emmintrin.h>

namespace
{
    using VoiceRendererKernels::Merge;

    /** One layer's sub-samples of four lanes into the taps, as the reference merges them. */
    template <Merge merge>
    inline void mergeTap (float* tap, __m128 layer, __m128 boost) noexcept
    {
        if (merge == Merge::assign)
            _mm_store_ps (tap, _mm_add_ps (_mm_setzero_ps(), _mm_mul_ps (layer, boost)));
        else if (merge == Merge::add)
            _mm_store_ps (tap, _mm_add_ps (_mm_load_ps (tap), _mm_mul_ps (layer, boost)));
        else if (merge == Merge::multiply)
            _mm_store_ps (tap, _mm_mul_ps (_mm_mul_ps (_mm_load_ps (tap), layer), boost));
    }

    /** Renders G groups of four lanes from firstLane, side by side inside the sub-sample loop: each group's
        phase is a chain of dependent additions, and several chains in flight keep the processor busy. */
    template <int G, Merge merge>
    void renderGroups (VoiceRenderer& r, const VoiceRendererKernels::RenderArgs& args, int firstLane) noexcept
    {
        const __m128 boost = _mm_set1_ps (args.boost);
        float (*const tapLeft)[32] = args.tapLeft;   // held here: the stores below could alias the arguments
        float (*const tapRight)[32] = args.tapRight;
        const __m128 half = _mm_set1_ps (0.5f), two = _mm_set1_ps (2.0f);
        const __m128 twoAndHalf = _mm_set1_ps (2.5f), oneAndHalf = _mm_set1_ps (1.5f);
        const __m128 cycle = _mm_set1_ps (VoiceRenderer::cycleLength);
        const __m128 glideCoefficient = _mm_set1_ps (args.glideCoefficient);

        __m128 increment[G], crossfadeGain[G], phase[G], carry[G];
        for (int g = 0; g < G; ++g)
        {
            const int i = firstLane + 4 * g;
            increment[g] = _mm_load_ps (r.currentIncrement + i);
            if (args.glide)
            {
                const __m128 target = _mm_load_ps (r.targetIncrement + i);
                increment[g] = _mm_add_ps (increment[g], _mm_mul_ps (_mm_sub_ps (target, increment[g]), glideCoefficient));
                _mm_store_ps (r.currentIncrement + i, increment[g]);
            }
            crossfadeGain[g] = _mm_load_ps (r.crossfadeGain + i);
            phase[g] = _mm_load_ps (r.phase + i);
            carry[g] = _mm_load_ps (r.phaseCarry + i);
        }

        for (int t = 0; t < args.oversampling; ++t)
        {
            for (int g = 0; g < G; ++g)
            {
                const int i = firstLane + 4 * g;
                // Read positions are 0 to 1200: unsigned, they index without a sign extension.
                const __m128i rounded = _mm_cvtps_epi32 (phase[g]);
                alignas (16) unsigned n[4];
                _mm_store_si128 ((__m128i*) n, rounded);
                const __m128 f = _mm_sub_ps (phase[g], _mm_cvtepi32_ps (rounded));

                // Each lane's four neighbours, then transposed so every vector holds one neighbour of four lanes.
                __m128 y0 = _mm_loadu_ps (r.wave[i] + n[0]);
                __m128 y1 = _mm_loadu_ps (r.wave[i + 1] + n[1]);
                __m128 y2 = _mm_loadu_ps (r.wave[i + 2] + n[2]);
                __m128 y3 = _mm_loadu_ps (r.wave[i + 3] + n[3]);
                _MM_TRANSPOSE4_PS (y0, y1, y2, y3);

                const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (y2, y0));
                const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (y0, _mm_mul_ps (twoAndHalf, y1)), _mm_mul_ps (two, y2)),
                                              _mm_mul_ps (half, y3));
                const __m128 c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y3, y0)), _mm_mul_ps (oneAndHalf, _mm_sub_ps (y1, y2)));
                const __m128 value = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, f), c2), f), c1), f), y1);

                const __m128 s = _mm_mul_ps (_mm_mul_ps (value, _mm_load_ps (r.voiceGain + i)), crossfadeGain[g]);
                const __m128 left = _mm_mul_ps (s, _mm_load_ps (r.leftGain + i));
                const __m128 right = _mm_mul_ps (s, _mm_load_ps (r.rightGain + i));
                _mm_store_ps (r.subLeft[t] + i, left);
                _mm_store_ps (r.subRight[t] + i, right);
                if (merge != Merge::none)
                {
                    mergeTap<merge> (tapLeft[t] + i, left, boost);
                    mergeTap<merge> (tapRight[t] + i, right, boost);
                }

                const __m128 step = _mm_sub_ps (increment[g], carry[g]);
                const __m128 next = _mm_add_ps (phase[g], step);
                carry[g] = _mm_sub_ps (_mm_sub_ps (next, phase[g]), step);
                phase[g] = _mm_sub_ps (next, _mm_and_ps (_mm_cmpge_ps (next, cycle), cycle));
            }
        }

        for (int g = 0; g < G; ++g)
        {
            const int i = firstLane + 4 * g;
            _mm_store_ps (r.phase + i, phase[g]);
            _mm_store_ps (r.phaseCarry + i, carry[g]);
            if (r.crossfadeActive)
            {
                const __m128 c = _mm_add_ps (crossfadeGain[g], _mm_load_ps (r.crossfadeStep + i));
                _mm_store_ps (r.crossfadeGain + i, _mm_min_ps (_mm_max_ps (c, _mm_setzero_ps()), _mm_set1_ps (1.0f)));
            }
        }
    }
}

namespace
{
    template <Merge merge>
    void renderMerged (VoiceRenderer& r, const VoiceRendererKernels::RenderArgs& args) noexcept
    {
        // Up to eight groups of four lanes, taken four groups at a time.
        const int end = args.firstLane + args.laneCount;
        for (int first = args.firstLane; first < end; first += 16)
        {
            switch ((end - first) >= 16 ? 4 : (end - first) / 4)
            {
                case 1: renderGroups<1, merge> (r, args, first); break;
                case 2: renderGroups<2, merge> (r, args, first); break;
                case 3: renderGroups<3, merge> (r, args, first); break;
                case 4: renderGroups<4, merge> (r, args, first); break;
                default: break;
            }
        }
    }
}

void VoiceRendererKernels::renderSse2 (VoiceRenderer& r, const RenderArgs& args) noexcept
{
    switch (args.merge)
    {
        case Merge::none:     renderMerged<Merge::none> (r, args); break;
        case Merge::assign:   renderMerged<Merge::assign> (r, args); break;
        case Merge::add:      renderMerged<Merge::add> (r, args); break;
        case Merge::multiply: renderMerged<Merge::multiply> (r, args); break;
    }
}

void VoiceRendererKernels::decimateSse2 (VoiceRenderer& r, float (*tapLeft)[32], float (*tapRight)[32],
                                         const DecimateArgs& args) noexcept
{
    // The low-pass has a1 = 2 a0 and a2 = a0 (exactly, in float too), so the products a1 x and a2 x are
    // a0 x + a0 x and a0 x, bit for bit: the reference's values with two multiplications fewer per section.
    const float* k = r.decimationCoefficients;
    const __m128 a0 = _mm_set1_ps (k[0]);
    const __m128 b1 = _mm_set1_ps (k[3]), b2 = _mm_set1_ps (k[4]);

    for (int i = args.firstLane; i < args.firstLane + args.laneCount; i += 4)
    {
        // Both channels side by side: two independent chains of sections in flight.
        __m128 s1[2][3], s2[2][3];
        for (int channel = 0; channel < 2; ++channel)
            for (int section = 0; section < 3; ++section)
            {
                s1[channel][section] = _mm_load_ps (r.decimationState[channel][section][0] + i);
                s2[channel][section] = _mm_load_ps (r.decimationState[channel][section][1] + i);
            }

        for (int t = 0; t < args.oversampling; ++t)
        {
            __m128 x[2] = { _mm_load_ps (tapLeft[t] + i), _mm_load_ps (tapRight[t] + i) };
            for (int section = 0; section < 3; ++section)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const __m128 ax = _mm_mul_ps (a0, x[channel]);
                    const __m128 y = _mm_add_ps (ax, s1[channel][section]);
                    s1[channel][section] = _mm_add_ps (_mm_sub_ps (_mm_add_ps (ax, ax), _mm_mul_ps (b1, y)), s2[channel][section]);
                    s2[channel][section] = _mm_sub_ps (ax, _mm_mul_ps (b2, y));
                    x[channel] = y;
                }
            _mm_store_ps (tapLeft[t] + i, x[0]);
            _mm_store_ps (tapRight[t] + i, x[1]);
        }

        for (int channel = 0; channel < 2; ++channel)
            for (int section = 0; section < 3; ++section)
            {
                _mm_store_ps (r.decimationState[channel][section][0] + i, s1[channel][section]);
                _mm_store_ps (r.decimationState[channel][section][1] + i, s2[channel][section]);
            }
    }
}

// The renderer's kernels eight lanes at a time with AVX and FMA. The phase, glide and crossfade arithmetic keeps
// the reference's order (so the read positions are the reference's); the interpolation, the gains and the low-pass use
// fused multiply-adds and differ from the reference by rounding only.
#include "VoiceRenderer.h"

#include <immintrin.h>

namespace
{
    // Lanes j and j + 4 of a group share one register: its low half for lane j, its high half for lane j + 4.
    inline __m256 neighbours (const float* low, const float* high) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
    }
}

namespace
{
    using VoiceRendererKernels::Merge;

    /** One layer's sub-samples of eight lanes into the taps, in the reference's operations (no fused form),
        so the taps are the reference's for the sub-samples given. A boost of 1 leaves its product out: x 1
        changes no value. */
    template <Merge merge, bool unitBoost>
    inline void mergeTap (float* tap, __m256 layer, __m256 boost) noexcept
    {
        const __m256 boosted = unitBoost ? layer : _mm256_mul_ps (layer, boost);
        if (merge == Merge::assign)
            _mm256_store_ps (tap, _mm256_add_ps (_mm256_setzero_ps(), boosted));
        else if (merge == Merge::add)
            _mm256_store_ps (tap, _mm256_add_ps (_mm256_load_ps (tap), boosted));
        else if (merge == Merge::multiply)
        {
            const __m256 product = _mm256_mul_ps (_mm256_load_ps (tap), layer);
            _mm256_store_ps (tap, unitBoost ? product : _mm256_mul_ps (product, boost));
        }
    }

    /** Renders G groups of eight lanes from firstLane. The groups run side by side inside the sub-sample loop:
        each group's phase is one long chain of dependent additions, and several chains in flight keep the
        processor busy where one alone would leave it waiting on each addition. */
    template <int G, Merge merge, bool unitBoost>
    void renderGroups (VoiceRenderer& r, const VoiceRendererKernels::RenderArgs& args, int firstLane) noexcept
    {
        const __m256 boost = _mm256_set1_ps (args.boost);
        float (*const tapLeft)[32] = args.tapLeft;   // held here: the stores below could alias the arguments
        float (*const tapRight)[32] = args.tapRight;
        const __m256 half = _mm256_set1_ps (0.5f), two = _mm256_set1_ps (2.0f);
        const __m256 twoAndHalf = _mm256_set1_ps (2.5f), oneAndHalf = _mm256_set1_ps (1.5f);
        const __m256 cycle = _mm256_set1_ps (VoiceRenderer::cycleLength);
        const __m256 glideCoefficient = _mm256_set1_ps (args.glideCoefficient);

        __m256 increment[G], gainLeft[G], gainRight[G], crossfadeGain[G], phase[G], carry[G];
        const float* waves[G][8];
        for (int g = 0; g < G; ++g)
        {
            const int i = firstLane + 8 * g;
            increment[g] = _mm256_load_ps (r.currentIncrement + i);
            if (args.glide)
            {
                const __m256 target = _mm256_load_ps (r.targetIncrement + i);
                increment[g] = _mm256_add_ps (increment[g], _mm256_mul_ps (_mm256_sub_ps (target, increment[g]), glideCoefficient));
                _mm256_store_ps (r.currentIncrement + i, increment[g]);
            }
            crossfadeGain[g] = _mm256_load_ps (r.crossfadeGain + i);
            // The voice, crossfade and pan gains folded into one per channel (rounding apart, the
            // reference's product).
            const __m256 gain = _mm256_mul_ps (_mm256_load_ps (r.voiceGain + i), crossfadeGain[g]);
            gainLeft[g] = _mm256_mul_ps (gain, _mm256_load_ps (r.leftGain + i));
            gainRight[g] = _mm256_mul_ps (gain, _mm256_load_ps (r.rightGain + i));
            for (int k = 0; k < 8; ++k)
                waves[g][k] = r.wave[i + k];
            phase[g] = _mm256_load_ps (r.phase + i);
            carry[g] = _mm256_load_ps (r.phaseCarry + i);
        }

        for (int t = 0; t < args.oversampling; ++t)
        {
            for (int g = 0; g < G; ++g)
            {
                const int i = firstLane + 8 * g;
                const float* const* w = waves[g];
                // Read positions are 0 to 1200: unsigned, they index without a sign extension.
                const __m256i rounded = _mm256_cvtps_epi32 (phase[g]);
                alignas (32) unsigned n[8];
                _mm256_store_si256 ((__m256i*) n, rounded);
                const __m256 f = _mm256_sub_ps (phase[g], _mm256_cvtepi32_ps (rounded));

                // Gather each lane's four neighbours and transpose within each half.
                const __m256 r0 = neighbours (w[0] + n[0], w[4] + n[4]);
                const __m256 r1 = neighbours (w[1] + n[1], w[5] + n[5]);
                const __m256 r2 = neighbours (w[2] + n[2], w[6] + n[6]);
                const __m256 r3 = neighbours (w[3] + n[3], w[7] + n[7]);
                const __m256 t0 = _mm256_unpacklo_ps (r0, r1);
                const __m256 t1 = _mm256_unpackhi_ps (r0, r1);
                const __m256 t2 = _mm256_unpacklo_ps (r2, r3);
                const __m256 t3 = _mm256_unpackhi_ps (r2, r3);
                const __m256 y0 = _mm256_shuffle_ps (t0, t2, 0x44);
                const __m256 y1 = _mm256_shuffle_ps (t0, t2, 0xee);
                const __m256 y2 = _mm256_shuffle_ps (t1, t3, 0x44);
                const __m256 y3 = _mm256_shuffle_ps (t1, t3, 0xee);

                const __m256 c1 = _mm256_mul_ps (half, _mm256_sub_ps (y2, y0));
                const __m256 c2 = _mm256_fnmadd_ps (half, y3, _mm256_fmadd_ps (two, y2, _mm256_fnmadd_ps (twoAndHalf, y1, y0)));
                const __m256 c3 = _mm256_fmadd_ps (oneAndHalf, _mm256_sub_ps (y1, y2), _mm256_mul_ps (half, _mm256_sub_ps (y3, y0)));
                const __m256 value = _mm256_fmadd_ps (_mm256_fmadd_ps (_mm256_fmadd_ps (c3, f, c2), f, c1), f, y1);

                const __m256 left = _mm256_mul_ps (value, gainLeft[g]);
                const __m256 right = _mm256_mul_ps (value, gainRight[g]);
                _mm256_store_ps (r.subLeft[t] + i, left);
                _mm256_store_ps (r.subRight[t] + i, right);
                if (merge != Merge::none)
                {
                    mergeTap<merge, unitBoost> (tapLeft[t] + i, left, boost);
                    mergeTap<merge, unitBoost> (tapRight[t] + i, right, boost);
                }

                const __m256 step = _mm256_sub_ps (increment[g], carry[g]);
                const __m256 next = _mm256_add_ps (phase[g], step);
                carry[g] = _mm256_sub_ps (_mm256_sub_ps (next, phase[g]), step);
                phase[g] = _mm256_sub_ps (next, _mm256_and_ps (_mm256_cmp_ps (next, cycle, _CMP_GE_OQ), cycle));
            }
        }

        for (int g = 0; g < G; ++g)
        {
            const int i = firstLane + 8 * g;
            _mm256_store_ps (r.phase + i, phase[g]);
            _mm256_store_ps (r.phaseCarry + i, carry[g]);
            if (r.crossfadeActive)
            {
                const __m256 c = _mm256_add_ps (crossfadeGain[g], _mm256_load_ps (r.crossfadeStep + i));
                _mm256_store_ps (r.crossfadeGain + i, _mm256_min_ps (_mm256_max_ps (c, _mm256_setzero_ps()), _mm256_set1_ps (1.0f)));
            }
        }
    }
}

namespace
{
    template <Merge merge, bool unitBoost>
    void renderLanes (VoiceRenderer& r, const VoiceRendererKernels::RenderArgs& args) noexcept
    {
        // At most 32 lanes: four groups of eight, taken two at a time (four at once spill their state).
        const int first = args.firstLane;
        switch (args.laneCount / 8)
        {
            case 1: renderGroups<1, merge, unitBoost> (r, args, first); break;
            case 2: renderGroups<2, merge, unitBoost> (r, args, first); break;
            case 3: renderGroups<3, merge, unitBoost> (r, args, first); break;
            case 4: renderGroups<2, merge, unitBoost> (r, args, first); renderGroups<2, merge, unitBoost> (r, args, first + 16); break;
            default: break;
        }
    }

    template <Merge merge>
    void renderMerged (VoiceRenderer& r, const VoiceRendererKernels::RenderArgs& args) noexcept
    {
        if (merge == Merge::none || args.boost == 1.0f)
            renderLanes<merge, true> (r, args);
        else
            renderLanes<merge, false> (r, args);
    }
}

void VoiceRendererKernels::renderAvx (VoiceRenderer& r, const RenderArgs& args) noexcept
{
    switch (args.merge)
    {
        case Merge::none:     renderMerged<Merge::none> (r, args); break;
        case Merge::assign:   renderMerged<Merge::assign> (r, args); break;
        case Merge::add:      renderMerged<Merge::add> (r, args); break;
        case Merge::multiply: renderMerged<Merge::multiply> (r, args); break;
    }
}

void VoiceRendererKernels::decimateAvx (VoiceRenderer& r, float (*tapLeft)[32], float (*tapRight)[32],
                                        const DecimateArgs& args) noexcept
{
    // The low-pass has a1 = 2 a0 and a2 = a0 (exactly, in float too), so a0 x serves all three input terms:
    // the products move to the adders, which leaves the multiply units half the work they had.
    const float* k = r.decimationCoefficients;
    const __m256 a0 = _mm256_set1_ps (k[0]);
    const __m256 b1 = _mm256_set1_ps (k[3]), b2 = _mm256_set1_ps (k[4]);

    for (int i = args.firstLane; i < args.firstLane + args.laneCount; i += 8)
    {
        // Both channels side by side: two independent chains of sections in flight.
        __m256 s1[2][3], s2[2][3];
        for (int channel = 0; channel < 2; ++channel)
            for (int section = 0; section < 3; ++section)
            {
                s1[channel][section] = _mm256_load_ps (r.decimationState[channel][section][0] + i);
                s2[channel][section] = _mm256_load_ps (r.decimationState[channel][section][1] + i);
            }

        for (int t = 0; t < args.oversampling; ++t)
        {
            __m256 x[2] = { _mm256_load_ps (tapLeft[t] + i), _mm256_load_ps (tapRight[t] + i) };
            for (int section = 0; section < 3; ++section)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const __m256 ax = _mm256_mul_ps (a0, x[channel]);
                    const __m256 y = _mm256_add_ps (ax, s1[channel][section]);
                    s1[channel][section] = _mm256_add_ps (_mm256_fnmadd_ps (b1, y, _mm256_add_ps (ax, ax)), s2[channel][section]);
                    s2[channel][section] = _mm256_fnmadd_ps (b2, y, ax);
                    x[channel] = y;
                }
            _mm256_store_ps (tapLeft[t] + i, x[0]);
            _mm256_store_ps (tapRight[t] + i, x[1]);
        }

        for (int channel = 0; channel < 2; ++channel)
            for (int section = 0; section < 3; ++section)
            {
                _mm256_store_ps (r.decimationState[channel][section][0] + i, s1[channel][section]);
                _mm256_store_ps (r.decimationState[channel][section][1] + i, s2[channel][section]);
            }
    }
}

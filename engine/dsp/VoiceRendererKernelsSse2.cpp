// The renderer's kernels four lanes at a time, in the reference's order of operations (bit-exact with it).
#include "VoiceRenderer.h"

#include <emmintrin.h>

void VoiceRendererKernels::renderSse2 (VoiceRenderer& r, const RenderArgs& args) noexcept
{
    const __m128 half = _mm_set1_ps (0.5f), two = _mm_set1_ps (2.0f);
    const __m128 twoAndHalf = _mm_set1_ps (2.5f), oneAndHalf = _mm_set1_ps (1.5f);
    const __m128 cycle = _mm_set1_ps (VoiceRenderer::cycleLength);
    const __m128 glideCoefficient = _mm_set1_ps (args.glideCoefficient);

    for (int i = 0; i < args.laneCount; i += 4)
    {
        __m128 increment = _mm_load_ps (r.currentIncrement + i);
        if (args.glide)
        {
            const __m128 target = _mm_load_ps (r.targetIncrement + i);
            increment = _mm_add_ps (increment, _mm_mul_ps (_mm_sub_ps (target, increment), glideCoefficient));
            _mm_store_ps (r.currentIncrement + i, increment);
        }

        const float* w0 = r.wave[i];
        const float* w1 = r.wave[i + 1];
        const float* w2 = r.wave[i + 2];
        const float* w3 = r.wave[i + 3];
        const __m128 voiceGain = _mm_load_ps (r.voiceGain + i);
        const __m128 crossfadeGain = _mm_load_ps (r.crossfadeGain + i);
        const __m128 leftGain = _mm_load_ps (r.leftGain + i);
        const __m128 rightGain = _mm_load_ps (r.rightGain + i);
        __m128 phase = _mm_load_ps (r.phase + i);
        __m128 carry = _mm_load_ps (r.phaseCarry + i);

        for (int t = 0; t < args.oversampling; ++t)
        {
            const __m128i rounded = _mm_cvtps_epi32 (phase);
            alignas (16) int n[4];
            _mm_store_si128 ((__m128i*) n, rounded);
            const __m128 f = _mm_sub_ps (phase, _mm_cvtepi32_ps (rounded));

            // Each lane's four neighbours, then transposed so every vector holds one neighbour of four lanes.
            __m128 y0 = _mm_loadu_ps (w0 + n[0]);
            __m128 y1 = _mm_loadu_ps (w1 + n[1]);
            __m128 y2 = _mm_loadu_ps (w2 + n[2]);
            __m128 y3 = _mm_loadu_ps (w3 + n[3]);
            _MM_TRANSPOSE4_PS (y0, y1, y2, y3);

            const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (y2, y0));
            const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (y0, _mm_mul_ps (twoAndHalf, y1)), _mm_mul_ps (two, y2)),
                                          _mm_mul_ps (half, y3));
            const __m128 c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y3, y0)), _mm_mul_ps (oneAndHalf, _mm_sub_ps (y1, y2)));
            const __m128 value = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, f), c2), f), c1), f), y1);

            const __m128 s = _mm_mul_ps (_mm_mul_ps (value, voiceGain), crossfadeGain);
            _mm_store_ps (r.subLeft[t] + i, _mm_mul_ps (s, leftGain));
            _mm_store_ps (r.subRight[t] + i, _mm_mul_ps (s, rightGain));

            const __m128 step = _mm_sub_ps (increment, carry);
            const __m128 next = _mm_add_ps (phase, step);
            carry = _mm_sub_ps (_mm_sub_ps (next, phase), step);
            phase = _mm_sub_ps (next, _mm_and_ps (_mm_cmpge_ps (next, cycle), cycle));
        }

        _mm_store_ps (r.phase + i, phase);
        _mm_store_ps (r.phaseCarry + i, carry);

        if (r.crossfadeActive)
        {
            const __m128 g = _mm_add_ps (crossfadeGain, _mm_load_ps (r.crossfadeStep + i));
            _mm_store_ps (r.crossfadeGain + i, _mm_min_ps (_mm_max_ps (g, _mm_setzero_ps()), _mm_set1_ps (1.0f)));
        }
    }
}

void VoiceRendererKernels::decimateSse2 (VoiceRenderer& r, float (*tapLeft)[32], float (*tapRight)[32],
                                         const DecimateArgs& args) noexcept
{
    const float* k = r.decimationCoefficients;
    const __m128 a0 = _mm_set1_ps (k[0]), a1 = _mm_set1_ps (k[1]), a2 = _mm_set1_ps (k[2]);
    const __m128 b1 = _mm_set1_ps (k[3]), b2 = _mm_set1_ps (k[4]);

    for (int channel = 0; channel < 2; ++channel)
    {
        float (*tap)[32] = channel == 0 ? tapLeft : tapRight;
        auto& state = r.decimationState[channel];

        for (int i = 0; i < args.laneCount; i += 4)
        {
            __m128 s1[3], s2[3];
            for (int section = 0; section < 3; ++section)
            {
                s1[section] = _mm_load_ps (state[section][0] + i);
                s2[section] = _mm_load_ps (state[section][1] + i);
            }

            for (int t = 0; t < args.oversampling; ++t)
            {
                __m128 x = _mm_load_ps (tap[t] + i);
                for (int section = 0; section < 3; ++section)
                {
                    const __m128 y = _mm_add_ps (_mm_mul_ps (a0, x), s1[section]);
                    s1[section] = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (a1, x), _mm_mul_ps (b1, y)), s2[section]);
                    s2[section] = _mm_sub_ps (_mm_mul_ps (a2, x), _mm_mul_ps (b2, y));
                    x = y;
                }
                _mm_store_ps (tap[t] + i, x);
            }

            for (int section = 0; section < 3; ++section)
            {
                _mm_store_ps (state[section][0] + i, s1[section]);
                _mm_store_ps (state[section][1] + i, s2[section]);
            }
        }
    }
}

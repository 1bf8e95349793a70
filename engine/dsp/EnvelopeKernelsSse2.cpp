/*
 * Computes one sample of the envelopes, choosing between attack and fall, and between the loop's
 * two turning points, with bit masks instead of branches. The bank carries stage, level, loop gain
 * and energy from call to call, while the output is written afresh. The arrays must be 16-byte
 * aligned, and lanes are taken in whole groups, so the count is in effect rounded up to a multiple
 * of four.
 */
#include "EnvelopeBank.h"

#include <emmintrin.h>

// 4 lanes per step, the reference's operations in the reference's order (no FMA), so the results are equal.
void EnvelopeKernels::advanceSse2 (EnvelopeBank& bank, int laneCount) noexcept
{
    const bool looped = bank.isLooped();
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 clipGain = _mm_set1_ps (1.0f + 10.0f * *bank.cpValue);
    const float c = *bank.cValue;
    const __m128 curve = _mm_set1_ps (c);
    const __m128 linear = _mm_set1_ps (1.0f - c);
    __m128 energy = _mm_load_ps (bank.energy);

    for (int i = 0; i < laneCount; i += 4)
    {
        __m128 stage = _mm_load_ps (bank.stage + i);
        const __m128 rising = _mm_cmpeq_ps (stage, zero);
        // SSE2 has no blend instruction, so the mask of all ones or all zeros keeps one rate and
        // clears the other before the OR.
        const __m128 rate = _mm_or_ps (_mm_and_ps (rising, _mm_load_ps (bank.attackRate + i)),
                                       _mm_andnot_ps (rising, _mm_load_ps (bank.fallRate + i)));
        __m128 level = _mm_add_ps (_mm_load_ps (bank.level + i), rate);
        const __m128 sustain = _mm_load_ps (bank.sustain + i);

        if (! looped)
        {
            stage = _mm_add_ps (stage, _mm_and_ps (_mm_cmpgt_ps (level, one), one));
        }
        else
        {
            const __m128 top = _mm_cmpge_ps (level, one);
            // With sustain at 1, a lane at the peak passes both tests; excluding top keeps the two
            // masks disjoint, which the ORs below rely on.
            const __m128 bottom = _mm_andnot_ps (top, _mm_cmpge_ps (sustain, level));
            stage = _mm_or_ps (_mm_and_ps (top, one), _mm_andnot_ps (_mm_or_ps (top, bottom), stage));
            level = _mm_or_ps (_mm_or_ps (_mm_and_ps (top, one), _mm_and_ps (bottom, sustain)),
                               _mm_andnot_ps (_mm_or_ps (top, bottom), level));
        }

        const __m128 floor = _mm_and_ps (_mm_cmpeq_ps (stage, one), sustain);
        level = _mm_min_ps (_mm_max_ps (level, floor), one);
        _mm_store_ps (bank.stage + i, stage);
        _mm_store_ps (bank.level + i, level);

        __m128 e = _mm_min_ps (_mm_mul_ps (level, clipGain), one);
        if (looped)
        {
            const __m128 gain = _mm_load_ps (bank.loopGain + i);
            e = _mm_mul_ps (e, gain);
            // The output above uses the gain from before this ramp step; the limit stops a falling
            // gain at zero.
            _mm_store_ps (bank.loopGain + i, _mm_max_ps (_mm_add_ps (gain, _mm_load_ps (bank.loopRate + i)), zero));
        }
        energy = _mm_add_ps (energy, e);

        const __m128 e2 = _mm_mul_ps (e, e);
        const __m128 shaped = _mm_add_ps (_mm_mul_ps (linear, e), _mm_mul_ps (curve, _mm_mul_ps (e2, e2)));
        _mm_store_ps (bank.output + i, _mm_mul_ps (_mm_load_ps (bank.velocityGain + i), shaped));
    }
    _mm_store_ps (bank.energy, energy);
}

/*
 * Advances a bank's envelopes by one sample, eight lanes at a time: the rate moves the level, the
 * one-shot or looped rule settles stage and level, then clipping, loop gain and curve give the
 * output. Stage, level and loop gain stay in the bank, so each call continues from the last. The
 * aligned loads and stores need 32-byte aligned arrays, and a lane count of 12 would still process
 * 16 lanes.
 */
#include "EnvelopeBank.h"

#include <immintrin.h>

// 8 lanes per step. The envelope state takes the reference's operations exactly; only the curve uses a
// fused multiply-add, so the output may differ from the reference by a rounding step.
void EnvelopeKernels::advanceAvx (EnvelopeBank& bank, int laneCount) noexcept
{
    const bool looped = bank.mode >= 1.0f;   // isLooped(), read from the field: no shared inline code here
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 clipGain = _mm256_set1_ps (1.0f + 10.0f * *bank.cpValue);
    const float c = *bank.cValue;
    const __m256 curve = _mm256_set1_ps (c);
    const __m256 linear = _mm256_set1_ps (1.0f - c);
    __m256 energy = _mm256_load_ps (bank.energy);

    for (int i = 0; i < laneCount; i += 8)
    {
        __m256 stage = _mm256_load_ps (bank.stage + i);
        const __m256 rate = _mm256_blendv_ps (_mm256_load_ps (bank.fallRate + i), _mm256_load_ps (bank.attackRate + i),
                                              _mm256_cmp_ps (stage, zero, _CMP_EQ_OQ));
        __m256 level = _mm256_add_ps (_mm256_load_ps (bank.level + i), rate);
        const __m256 sustain = _mm256_load_ps (bank.sustain + i);

        if (! looped)
        {
            // The mask ANDed with 1.0 is 1.0 or 0.0, so only lanes past the peak move on: a level
            // of 0.99 plus a rate of 0.02 turns stage 0 into 1.
            stage = _mm256_add_ps (stage, _mm256_and_ps (_mm256_cmp_ps (level, one, _CMP_GT_OQ), one));
        }
        else
        {
            const __m256 top = _mm256_cmp_ps (level, one, _CMP_GE_OQ);
            const __m256 bottom = _mm256_andnot_ps (top, _mm256_cmp_ps (sustain, level, _CMP_GE_OQ));
            stage = _mm256_blendv_ps (_mm256_blendv_ps (stage, zero, bottom), one, top);
            level = _mm256_blendv_ps (_mm256_blendv_ps (level, sustain, bottom), one, top);
        }

        const __m256 floor = _mm256_and_ps (_mm256_cmp_ps (stage, one, _CMP_EQ_OQ), sustain);
        level = _mm256_min_ps (_mm256_max_ps (level, floor), one);
        _mm256_store_ps (bank.stage + i, stage);
        _mm256_store_ps (bank.level + i, level);

        __m256 e = _mm256_min_ps (_mm256_mul_ps (level, clipGain), one);
        if (looped)
        {
            const __m256 gain = _mm256_load_ps (bank.loopGain + i);
            e = _mm256_mul_ps (e, gain);
            _mm256_store_ps (bank.loopGain + i, _mm256_max_ps (_mm256_add_ps (gain, _mm256_load_ps (bank.loopRate + i)), zero));
        }
        // Lane i adds to slot i % 8 here, so only the total over the slots can be compared with
        // the kernels that use four.
        energy = _mm256_add_ps (energy, e);

        const __m256 e2 = _mm256_mul_ps (e, e);
        const __m256 shaped = _mm256_fmadd_ps (linear, e, _mm256_mul_ps (curve, _mm256_mul_ps (e2, e2)));
        _mm256_store_ps (bank.output + i, _mm256_mul_ps (_mm256_load_ps (bank.velocityGain + i), shaped));
    }
    _mm256_store_ps (bank.energy, energy);
}

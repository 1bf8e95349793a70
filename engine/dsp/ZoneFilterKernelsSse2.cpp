/*
 * Holds the four-lane forms of both the filter step and the coefficient calculation. processSse2
 * glides the coefficient, runs one or two stages over the stored states and replaces the samples
 * with the chosen output. laneCoefficientsSse2 fills targetF and q, and currentF where there is no
 * smoothing, which processSse2 reads afterwards. Any change to the arithmetic has to be made in
 * the scalar functions as well, in the same order, or the results stop matching.
 */
#include "ZoneFilter.h"

#include <emmintrin.h>

// Four lanes of the filter kernel: the reference's operations in the reference's order, without fused
// multiply-adds, so the results are the reference's bit for bit.
namespace
{
    struct Stage
    {
        __m128 low, band, high, notch;
    };

    inline __m128 clampState (__m128 v) noexcept
    {
        return _mm_min_ps (_mm_max_ps (v, _mm_set1_ps (-4.9f)), _mm_set1_ps (4.9f));
    }

    // Both state pointers must be 16-byte aligned.
    inline Stage runStage (__m128 x, float* bandState, float* lowState, __m128 f, __m128 q, __m128 k) noexcept
    {
        const __m128 b = _mm_load_ps (bandState);
        const __m128 low = _mm_add_ps (_mm_load_ps (lowState), _mm_mul_ps (f, b));
        const __m128 qb = _mm_mul_ps (q, b);
        // Subtracts qb first and low second, as the scalar stage does; grouping qb + low would
        // round differently.
        const __m128 high = _mm_sub_ps (_mm_sub_ps (x, qb), low);
        const __m128 cube = _mm_mul_ps (_mm_mul_ps (b, b), b);
        const __m128 band = _mm_sub_ps (_mm_add_ps (b, _mm_mul_ps (f, high)), _mm_mul_ps (k, cube));
        // High was computed from the unclamped low; the clamp applies only to what is stored and
        // to the low and band outputs.
        Stage s { clampState (low), clampState (band), high, _mm_sub_ps (x, qb) };
        _mm_store_ps (bandState, s.band);
        _mm_store_ps (lowState, s.low);
        return s;
    }

    inline __m128 output (const Stage& s, int type) noexcept
    {
        switch (type)
        {
            case 0:  return s.low;
            case 1:  return s.band;
            case 2:  return s.high;
            default: return s.notch;
        }
    }
}

namespace ZoneFilterKernels
{
    void processSse2 (ZoneFilter& filter, float* samples, int firstLane) noexcept
    {
        // Must be a multiple of 4, because the filter's arrays are read with aligned loads.
        const int i = firstLane;
        __m128 f = _mm_load_ps (filter.currentF + i);
        // When currentF already equals targetF the difference is 0 and f stays exactly the same.
        f = _mm_add_ps (f, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (filter.targetF + i), f),
                                       _mm_set1_ps (filter.smoothCoefficient)));
        _mm_store_ps (filter.currentF + i, f);
        const __m128 q = _mm_load_ps (filter.q + i);
        const __m128 k = _mm_mul_ps (_mm_load_ps (filter.limit + i), _mm_set1_ps (filter.damping));

        __m128 y = output (runStage (_mm_loadu_ps (samples + i), filter.band1 + i, filter.low1 + i, f, q, k),
                           filter.type);
        // In series with the first stage: same f, q and k, separate band and low state.
        if (filter.twoStages != 0)
            y = output (runStage (y, filter.band2 + i, filter.low2 + i, f, q, k), filter.type);
        _mm_storeu_ps (samples + i, y);
    }
}

namespace ZoneFilterKernels
{
    // Each pass writes four whole lanes, so a count that is not a multiple of 4 would overwrite
    // lanes past end. An empty range does nothing. The loads and stores are unaligned, so first
    // may be any lane.
    void laneCoefficientsSse2 (ZoneFilter& left, ZoneFilter& right, const ZoneFilter::LaneInputs& in, int first,
                               int end) noexcept
    {
        // The reference's comparisons as min and max with the operands in its order, so even a value that is
        // not a number takes the reference's branch.
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
        const __m128 depth = _mm_set1_ps (in.envelopeDepth), freq = _mm_set1_ps (in.freqValue);
        const __m128 halfRate = _mm_set1_ps (2.0f * left.sampleRate);
        const __m128 minimumF = _mm_set1_ps (0.0001f);
        ZoneFilter* const filters[] = { &left, &right };

        for (int i = first; i < end; i += 4)
        {
            __m128 x = _mm_add_ps (_mm_add_ps (_mm_mul_ps (depth, _mm_loadu_ps (in.envelopeOutput + i)), freq),
                                   _mm_loadu_ps (in.stepFilterSum + i));
            // _mm_min_ps and _mm_max_ps return the second operand when the comparison is false,
            // which includes a value that is not a number. With x second, such a value passes
            // through here just as it does in the scalar conditionals; swapping the operands would
            // turn it into 1 or 0.
            x = _mm_max_ps (zero, _mm_min_ps (one, x));
            const __m128 cutoff = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (x, x), _mm_set1_ps (10945.0f)), _mm_set1_ps (80.0f));
            const __m128 g = _mm_max_ps (zero, _mm_min_ps (_mm_set1_ps (0.125f), _mm_div_ps (cutoff, halfRate)));
            const __m128 w = _mm_mul_ps (g, _mm_set1_ps (3.1415925f));
            // Divides by 6 as the reference does; multiplying by 1/6, which float cannot hold
            // exactly, could change the last bit.
            const __m128 f = _mm_mul_ps (two, _mm_sub_ps (w, _mm_div_ps (_mm_mul_ps (w, w), _mm_set1_ps (6.0f))));
            // Here the constant comes second, so an f that is not a number becomes 0.0001,
            // matching stableQ.
            const __m128 limited = _mm_max_ps (f, minimumF);
            // This is stableQ with a damping of 2. At the largest f, about 0.734, the expression
            // is still about 2.36, so the cap of 2 applies.
            const __m128 qLimit = _mm_min_ps (_mm_sub_ps (_mm_div_ps (two, limited), _mm_mul_ps (limited, _mm_set1_ps (0.5f))), two);

            for (ZoneFilter* z : filters)
            {
                _mm_storeu_ps (z->targetF + i, f);
                // The damping is the one value that may differ between the two filters, so it is
                // applied last, for each filter.
                _mm_storeu_ps (z->q + i, _mm_min_ps (qLimit, _mm_set1_ps (z->damping)));
                // While smoothing, currentF is left for processSse2 to move; overwriting it would
                // cancel the glide.
                if (! z->smoothing)
                    _mm_storeu_ps (z->currentF + i, f);
            }
        }
    }
}

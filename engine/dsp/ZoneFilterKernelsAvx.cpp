/*
 * Filters one sample of eight adjacent lanes in place. processAvx glides the coefficient, runs one
 * stage or two in series, and writes back the selected output. Each stage loads and stores its own
 * band and low state, so the only link between calls is what the filter object holds.
 */
#include "ZoneFilter.h"

#include <immintrin.h>

// Eight lanes of the filter kernel. The products that feed a sum are fused, so the results differ from
// the reference by rounding only.
namespace
{
    struct Stage
    {
        // Low and band hold the clamped values that are also stored as state; high and notch are
        // left unclamped.
        __m256 low, band, high, notch;
    };

    inline __m256 clampState (__m256 v) noexcept
    {
        return _mm256_min_ps (_mm256_max_ps (v, _mm256_set1_ps (-4.9f)), _mm256_set1_ps (4.9f));
    }

    // Both state pointers must be 32-byte aligned.
    inline Stage runStage (__m256 x, float* bandState, float* lowState, __m256 f, __m256 q, __m256 k) noexcept
    {
        const __m256 b = _mm256_load_ps (bandState);
        const __m256 low = _mm256_fmadd_ps (f, b, _mm256_load_ps (lowState));
        // The notch is the input less the damped band, which is also the first part of high, so it
        // is computed once and used for both.
        const __m256 notch = _mm256_fnmadd_ps (q, b, x);
        const __m256 high = _mm256_sub_ps (notch, low);
        const __m256 cube = _mm256_mul_ps (_mm256_mul_ps (b, b), b);
        // Equals b + f * high - k * cube, with b the band before this sample.
        const __m256 band = _mm256_fnmadd_ps (k, cube, _mm256_fmadd_ps (f, high, b));
        Stage s { clampState (low), clampState (band), high, notch };
        _mm256_store_ps (bandState, s.band);
        _mm256_store_ps (lowState, s.low);
        return s;
    }

    inline __m256 output (const Stage& s, int type) noexcept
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
    void processAvx (ZoneFilter& filter, float* samples, int firstLane) noexcept
    {
        // Must be a multiple of 8 for the aligned loads; samples may have any alignment.
        const int i = firstLane;
        const __m256 current = _mm256_load_ps (filter.currentF + i);
        const __m256 f = _mm256_fmadd_ps (_mm256_sub_ps (_mm256_load_ps (filter.targetF + i), current),
                                          _mm256_set1_ps (filter.smoothCoefficient), current);
        // Stored so that the next sample continues the glide from here.
        _mm256_store_ps (filter.currentF + i, f);
        const __m256 q = _mm256_load_ps (filter.q + i);
        const __m256 k = _mm256_mul_ps (_mm256_load_ps (filter.limit + i), _mm256_set1_ps (filter.damping));

        __m256 y = output (runStage (_mm256_loadu_ps (samples + i), filter.band1 + i, filter.low1 + i, f, q, k),
                           filter.type);
        // The second stage filters the first one's output with the same coefficients but with its
        // own state.
        if (filter.twoStages != 0)
            y = output (runStage (y, filter.band2 + i, filter.low2 + i, f, q, k), filter.type);
        _mm256_storeu_ps (samples + i, y);
    }
}

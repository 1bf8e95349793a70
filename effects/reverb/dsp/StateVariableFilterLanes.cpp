/*
 * Runs four filters at once by replacing each one's four dependent passes with one precomputed
 * matrix step. load() gathers states and coefficients, process() or processReference() advances
 * the states over a block, and store() hands them back. Between load() and store() the filter
 * objects hold old states, so a block needs all three calls in that order.
 */
#include "StateVariableFilterLanes.h"

#include <emmintrin.h>

StateVariableFilterLanes::Step StateVariableFilterLanes::fold (float f) noexcept
{
    // One pass: low += f band + e; high = x - low - q band; band += f high (q = 2, e = 1e-25), that is
    // s' = A s + B x + C with A = [1, f; -f, 1 - f (f + q)], B = (0, f), C = (e, -f e). Folded in double.
    const double q = StateVariableFilter::q, e = StateVariableFilter::offset, fd = f;
    // For f = 0.5 this is [1, 0.5; -0.5, -0.25], since 1 - 0.5 * 2.5 = -0.25.
    const double a[2][2] = { { 1.0, fd }, { -fd, 1.0 - fd * (fd + q) } };
    double power[2][2] = { { 1.0, 0.0 }, { 0.0, 1.0 } };   // A^k
    double sum[2][2] = { { 0.0, 0.0 }, { 0.0, 0.0 } };     // I + A + ... + A^(k-1)
    for (int k = 0; k < 4; ++k)
    {
        double next[2][2];
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                // The sum takes the power before it advances, so four rounds leave I + A + A^2 +
                // A^3 in sum and A^4 in power.
                sum[r][c] += power[r][c];
                next[r][c] = a[r][0] * power[0][c] + a[r][1] * power[1][c];
            }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                power[r][c] = next[r][c];
    }
    // B's first component is 0, so the input gains need only the second column of sum.
    const double b1 = fd, c0 = e, c1 = -fd * e;
    return { (float) power[0][0], (float) power[0][1], (float) power[1][0], (float) power[1][1],
             (float) (sum[0][1] * b1), (float) (sum[1][1] * b1),
             (float) (sum[0][0] * c0 + sum[0][1] * c1), (float) (sum[1][0] * c0 + sum[1][1] * c1) };
}

void StateVariableFilterLanes::load (StateVariableFilter* const (&filters)[numLanes]) noexcept
{
    for (int k = 0; k < numLanes; ++k)
    {
        const float f = filters[k]->getCoefficient();
        // A coefficient is never negative, so the initial -1 makes the first load fold every lane.
        if (f != folded[k])
        {
            const Step s = fold (f);
            const float values[8] = { s.p00, s.p01, s.p10, s.p11, s.gx0, s.gx1, s.gc0, s.gc1 };
            for (int v = 0; v < 8; ++v)
                lanes[v][k] = values[v];
            folded[k] = f;
        }
        low[k] = filters[k]->getLow();
        band[k] = filters[k]->getBand();
    }
}

void StateVariableFilterLanes::store (StateVariableFilter* const (&filters)[numLanes]) const noexcept
{
    for (int k = 0; k < numLanes; ++k)
        filters[k]->setState (low[k], band[k]);
}

void StateVariableFilterLanes::process (const float* in, float* out, int n) noexcept
{
    // These aligned loads rely on the alignas (16) of the members; in and out may have any
    // alignment.
    const __m128 p00 = _mm_load_ps (lanes[0]), p01 = _mm_load_ps (lanes[1]);
    const __m128 p10 = _mm_load_ps (lanes[2]), p11 = _mm_load_ps (lanes[3]);
    const __m128 gx0 = _mm_load_ps (lanes[4]), gx1 = _mm_load_ps (lanes[5]);
    const __m128 gc0 = _mm_load_ps (lanes[6]), gc1 = _mm_load_ps (lanes[7]);
    __m128 lo = _mm_load_ps (low), bd = _mm_load_ps (band);
    for (int i = 0; i < n; ++i)
    {
        const __m128 x = _mm_loadu_ps (in + 4 * i);
        // Kept apart from lo because the band update below still needs the old low.
        const __m128 newLow = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p00, lo), _mm_mul_ps (p01, bd)),
                                          _mm_add_ps (_mm_mul_ps (gx0, x), gc0));
        bd = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p10, lo), _mm_mul_ps (p11, bd)),
                         _mm_add_ps (_mm_mul_ps (gx1, x), gc1));
        lo = newLow;
        _mm_storeu_ps (out + 4 * i, lo);
    }
    _mm_store_ps (low, lo);
    _mm_store_ps (band, bd);
}

void StateVariableFilterLanes::processReference (const float* in, float* out, int n) noexcept
{
    for (int k = 0; k < numLanes; ++k)
    {
        float lo = low[k], bd = band[k];
        for (int i = 0; i < n; ++i)
        {
            const float x = in[4 * i + k];
            // The brackets follow the SSE additions: float addition is not associative, so another
            // grouping could change the last bits.
            const float newLow = (lanes[0][k] * lo + lanes[1][k] * bd) + (lanes[4][k] * x + lanes[6][k]);
            bd = (lanes[2][k] * lo + lanes[3][k] * bd) + (lanes[5][k] * x + lanes[7][k]);
            lo = newLow;
            out[4 * i + k] = lo;
        }
        low[k] = lo;
        band[k] = bd;
    }
}

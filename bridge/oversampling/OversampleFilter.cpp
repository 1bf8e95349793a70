#include "OversampleFilter.h"

#include <algorithm>
#include <cmath>

double OversampleFilter::cutoffFor (float fs) noexcept
{
    return std::min (cutoffHz, lowRateCutoffShare * (double) fs);
}

OversampleFilter::Coefficients OversampleFilter::coefficientsFor (float fs) noexcept
{
    if (! (fs > 0.0f) || ! std::isfinite (fs))
        return {};

    // The prewarped bilinear transform: K is computed in double and kept as a float, the rest is float.
    constexpr double pi = 3.14159265358979323846;
    const float k = (float) (1.0 / std::tan (pi * cutoffFor (fs) / (double) fs));
    const float root2 = std::sqrt (2.0f);
    const float kk = k * k;
    const float r = 1.0f / (1.0f + root2 * k + kk);

    Coefficients c;
    c.b0 = r;
    c.b1 = 2.0f * r;
    c.b2 = r;
    c.a1 = 2.0f * r * (1.0f - kk);
    c.a2 = r * (1.0f - root2 * k + kk);
    return c;
}

void OversampleFilter::processTakingLast (const float* in, float* out, int groups, int factor) noexcept
{
    // On a local copy the state stays in registers: the compiler cannot rule out that out points into *this.
    OversampleFilter local = *this;
    for (int g = 0; g < groups; ++g)
    {
        float y = 0.0f;
        for (int t = 0; t < factor; ++t)
            y = local.process (*in++);
        out[g] = y;
    }
    *this = local;
}

// The sample rates the limiter works at: one rule for the plug-in (Pressa) and its signal processor
// (Maximizer), which both limit what the host sends.
#pragma once

#include <cmath>

namespace LimiterSampleRate
{
constexpr double lowest = 2000.0;
constexpr double highest = 384000.0;
// Rates below `unusable` (and NaN) are taken as no rate at all and replaced by the default rate.
constexpr double unusable = 10.0;
constexpr double fallback = 44100.0;

inline double limit (double rate) noexcept
{
    if (! (rate >= lowest))
        return (rate < unusable || std::isnan (rate)) ? fallback : lowest;
    return rate > highest ? highest : rate;
}
} // namespace LimiterSampleRate

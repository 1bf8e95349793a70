// How far the limiter's output lags its input: one rule for the limiter itself (the delay it runs and the
// delay its plug-in reports) and for the synthesizer's shell, which reports the zone limiters' delay to
// its host.
#pragma once

#include "LimiterSampleRate.h"

#include <cmath>

namespace LimiterLookAhead
{
/** The look-ahead in samples at a host's sample rate (limited as the limiter limits it). */
inline int samplesAt (double rate) noexcept
{
    return (int) (std::lround (LimiterSampleRate::limit (rate)) / 800);
}
} // namespace LimiterLookAhead

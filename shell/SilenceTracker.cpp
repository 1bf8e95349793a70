#include "SilenceTracker.h"

#include <algorithm>
#include <climits>

void SilenceTracker::blockProcessed (bool outputSilent, int numSamples, double sampleRate) noexcept
{
    if (! outputSilent)
    {
        wake();
        return;
    }

    // The count stops growing once it passes the limit, so hours of silence never wrap it.
    const double limit = secondsToSleep * sampleRate;
    const long long grown = (long long) silentSamples.load (std::memory_order_relaxed) + std::max (0, numSamples);
    const int count = (int) std::min<long long> (grown, (long long) std::min<double> (limit + 1.0, INT_MAX));
    silentSamples.store (count, std::memory_order_relaxed);

    if ((double) count > limit)
        asleep.store (true, std::memory_order_relaxed);
}

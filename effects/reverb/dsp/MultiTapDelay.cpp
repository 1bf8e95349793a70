/*
 * Clears the line and sets its taps, keeping the fixed buffer and restarting at slot 0.
 */
#include "MultiTapDelay.h"

#include <algorithm>

MultiTapDelay::MultiTapDelay() : buffer (new float[maxLength]())
{
}

void MultiTapDelay::clear() noexcept
{
    // Uses the old extent before it shrinks to the current length, so samples left by a longer
    // line are zeroed too.
    std::fill (buffer.get(), buffer.get() + used, 0.0f);
    used = length > 0 ? length : 1;
    index = 0;
}

void MultiTapDelay::setTaps (const int* offsets, int count) noexcept
{
    index = 0;
    for (int t = 0; t < maxTaps; ++t)
    {
        // Taps past count get offset 0.
        int offset = t < count ? offsets[t] : 0;
        if (offset >= length)
            offset = length > 0 ? length - 1 : 0;
        taps[t] = offset < 0 ? 0 : offset;
    }
}

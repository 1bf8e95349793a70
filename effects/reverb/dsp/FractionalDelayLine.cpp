/*
 * Sizes a circular buffer and places its read index behind the write index; process then moves
 * both in step, so the distance holds until the next setDelay.
 */
#include "FractionalDelayLine.h"

#include <algorithm>
#include <cmath>

void FractionalDelayLine::resize (int newLength)
{
    busy = true;
    length = std::max (0, newLength);
    size = length + 1;
    // The buffer never shrinks, so going back to a shorter line does not allocate.
    if (buffer.size() < (size_t) (size + spare))
        buffer.resize ((size_t) (size + spare));
    // The indices are zeroed before setDelay, which measures from the write index.
    writeIndex = 0;
    readIndex = 0;
    clear();
    setDelay (1.0);
    busy = false;
}

void FractionalDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.begin() + std::min (buffer.size(), (size_t) (size + spare)), 0.0f);
}

void FractionalDelayLine::setDelay (double samples) noexcept
{
    if (size <= 0)
        return;
    double position;
    if (samples > size - 1)
        position = writeIndex + 1.0;
    else if (samples >= 0.0)
        position = writeIndex - samples + 1.0;
    else
        position = writeIndex + 0.5;   // also a delay that is not a number
    // With size 11 and write index 0, a delay of 3 gives -2, which wraps to slot 9.
    while (position < 0.0)
        position += size;
    // The cast drops the fraction, so reads fall on whole slots.
    int index = (int) position;
    while (index >= size)
        index -= size;
    readIndex = index;
}

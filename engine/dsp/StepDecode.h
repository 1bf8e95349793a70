#pragma once

#include <cmath>

/** Parameter values are normalized floats, so a value stored for a whole step (an octave, a mode, a tune)
    can come back a hair below it: 7/12 × 144 is 83.99999. Decoding truncates towards zero, as the values
    between steps always did, but a result within a thousandth of a whole number is that number. */
namespace StepDecode
{
    inline int truncate (double value) noexcept
    {
        const double nearest = std::round (value);
        if (std::fabs (value - nearest) < 1.0e-3)
            return (int) nearest;
        return (int) value;
    }

    inline int clamp (int value, int low, int high) noexcept   { return value < low ? low : value > high ? high : value; }
}

/*
 * Accepts a factor only when it exactly equals a menu entry.
 */
#include "OversampleFactors.h"

bool OversampleFactors::isSupported (double factor) noexcept
{
    for (int f : menu)
        if (factor == (double) f)
            return true;
    return false;
}

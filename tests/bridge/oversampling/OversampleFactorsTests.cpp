/*
 * Pins down which oversampling factors are accepted: the menu's own entries, none of the listed
 * near misses.
 */
#include "bridge/oversampling/OversampleFactors.h"

#include <gtest/gtest.h>

#include <limits>

TEST (OversampleFactors, OnlyTheMenuFactorsAreTaken)
{
    for (int f : OversampleFactors::menu)
        EXPECT_TRUE (OversampleFactors::isSupported (f)) << f;
    // 'J' carries any 16-bit value and a state any double.
    const double inf = std::numeric_limits<double>::infinity();
    // As a float 2.0000001 would round to 2, so the comparison must be in double.
    for (double f : { 0.0, -1.0, -2.0, 0.5, 1.5, 2.0000001, 3.0, 5.0, 7.0, 10.0, 16.0, 24.0, 32767.0, -32768.0,
                      std::numeric_limits<double>::quiet_NaN(), inf, -inf })
        EXPECT_FALSE (OversampleFactors::isSupported (f)) << f;
}

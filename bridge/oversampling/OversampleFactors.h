#pragma once

#include <array>

/** The oversampling factors the bridge runs a hosted plug-in at: those of the "Over Sample" menu. A factor
    from command 'J' (any 16-bit value) or from a received state (any double) is taken only when it is one of
    them; any other would ask for a rate the plug-in cannot run at, or make the stretched block and its
    repetition count disagree. */
struct OversampleFactors
{
    static constexpr std::array<int, 6> menu { 1, 2, 4, 6, 8, 12 };

    /** True for the menu's factors only (exact values; fractions and NaN are refused). */
    static bool isSupported (double factor) noexcept;
};

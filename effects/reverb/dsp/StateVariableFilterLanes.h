#pragma once

#include "StateVariableFilter.h"

// Four StateVariableFilters as the lanes of one SSE register, each filter's four passes per sample folded
// into one linear step: the pass is linear in (low, band), so four passes are s' = A^4 s + (I + A + A^2 + A^3)
// (B x + C), computed once per coefficient change. One step is a handful of operations instead of four
// dependent passes, which bound the plate's speed; the result equals the four passes to within float
// rounding (the tests hold it to 1e-5 of the signal).
class StateVariableFilterLanes
{
public:
    static constexpr int numLanes = 4;

    // Takes the lanes' coefficients and states from four filters (folding only the lanes whose f changed).
    void load (StateVariableFilter* const (&filters)[numLanes]) noexcept;
    // Gives the states back to the filters.
    void store (StateVariableFilter* const (&filters)[numLanes]) const noexcept;

    // Runs n samples: lane k's input is in[4 * i + k] and its output (the low state) goes to out[4 * i + k].
    void process (const float* in, float* out, int n) noexcept;
    // The same, one lane at a time in plain C++: the reference the SSE version must match bit for bit.
    void processReference (const float* in, float* out, int n) noexcept;

private:
    struct Step { float p00, p01, p10, p11, gx0, gx1, gc0, gc1; };
    static Step fold (float f) noexcept;

    float folded[numLanes] = { -1.0f, -1.0f, -1.0f, -1.0f };   // the f each step was folded from
    alignas (16) float lanes[8][numLanes] {};                  // p00, p01, p10, p11, gx0, gx1, gc0, gc1
    alignas (16) float low[numLanes] {}, band[numLanes] {};
};

#pragma once

#include <cstdint>

/** Uniform draws in [0, 1) for the sequencer's random play order (xorshift; any seeding will do). */
class LaneRandom
{
public:
    LaneRandom() noexcept;
    explicit LaneRandom (std::uint64_t seed) noexcept   { setSeed (seed); }

    void setSeed (std::uint64_t seed) noexcept   { state = seed != 0 ? seed : 0x9e3779b97f4a7c15ull; }
    float nextFloat() noexcept
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (float) (state >> 40) * (1.0f / 16777216.0f);
    }

private:
    std::uint64_t state = 1;
};

#include "LaneRandom.h"

#include <atomic>
#include <chrono>

LaneRandom::LaneRandom() noexcept
{
    // Layers made at once on different threads still get different seeds.
    static std::atomic<std::uint64_t> salt { 0 };
    setSeed ((std::uint64_t) std::chrono::steady_clock::now().time_since_epoch().count() ^ (++salt * 0x9e3779b97f4a7c15ull));
}

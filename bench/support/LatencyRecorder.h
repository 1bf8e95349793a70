#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

/** Round-trip times of one benchmark, reported as counters: p50, p99 and max in microseconds. */
class LatencyRecorder
{
public:
    LatencyRecorder()   { us.reserve (1 << 20); }

    void start()        { t0 = std::chrono::steady_clock::now(); }
    void stop()
    {
        us.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }

    void report (benchmark::State& state)
    {
        if (us.empty())
            return;
        std::sort (us.begin(), us.end());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min (us.size() - 1, (size_t) ((double) us.size() * 0.99))];
        state.counters["max_us"] = us.back();
    }

private:
    std::vector<double> us;
    std::chrono::steady_clock::time_point t0;
};

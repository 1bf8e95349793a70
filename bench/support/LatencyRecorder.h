#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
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
        sorted = false;
    }

    /** The q-quantile (0..1) of the times so far; 0 before the first. */
    double quantile (double q)
    {
        if (us.empty())
            return 0.0;
        if (! sorted)
            std::sort (us.begin(), us.end());
        sorted = true;
        return us[std::min (us.size() - 1, (size_t) ((double) us.size() * q))];
    }

    /** Counters <prefix>p50_us, <prefix>p99_us and <prefix>max_us. */
    void report (benchmark::State& state, const std::string& prefix = {})
    {
        if (us.empty())
            return;
        state.counters[prefix + "p50_us"] = quantile (0.5);
        state.counters[prefix + "p99_us"] = quantile (0.99);
        state.counters[prefix + "max_us"] = us.back();
    }

private:
    std::vector<double> us;
    std::chrono::steady_clock::time_point t0;
    bool sorted = true;
};

/** The body of a round-trip benchmark: each call of roundTrip (false: it failed) timed as one iteration,
    reported with p50, p99 and max counters; bytesPerTrip for the throughput. With gapUs, the thread sleeps
    that long after each (untimed), as an audio thread waits for its next block. */
template <typename RoundTrip>
void measureRoundTrips (benchmark::State& state, RoundTrip&& roundTrip, int64_t bytesPerTrip, int gapUs = 0)
{
    LatencyRecorder latency;
    for (auto _ : state)
    {
        latency.start();
        const bool ok = roundTrip();
        latency.stop();
        if (gapUs > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (gapUs));
        if (! ok)
        {
            state.SkipWithError ("round trip failed");
            break;
        }
    }
    latency.report (state);
    state.SetBytesProcessed ((int64_t) state.iterations() * bytesPerTrip);
}


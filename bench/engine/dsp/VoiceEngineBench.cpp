// Voice-engine rendering cost: time per 256-sample block (mean, 99th percentile, maximum) and the real-time
// factor (block duration / mean time) over voices x layers x oversampling x kernel width, each vector width
// with its speed-up over the scalar reference of the same configuration measured in the same run; and four
// zones of four layers and 32 voices at 16x and 48 kHz as a share of one core.
//
// By default a reduced set runs; "--full" runs the whole grid. Other arguments go to Google Benchmark.
#include "engine/dsp/DspCpu.h"
#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/ScopedFlushDenormals.h"
#include "engine/dsp/SynthCore.h"
#include "engine/dsp/WaveformRecord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSamples = 256;

    // Serves as the key of the scalar means, so a new field must join both ties, or configurations
    // that differ only in it would share one mean.
    struct Config
    {
        int zones, voices, layers, oversampling;
        bool operator< (const Config& o) const
        {
            return std::tie (zones, voices, layers, oversampling) < std::tie (o.zones, o.voices, o.layers, o.oversampling);
        }
    };

    /** Every zone with its layers playing `voices` held notes on a bright waveform. */
    class Rig
    {
    public:
        Rig (const Config& config, DspCpu::Width width)
        {
            core->width = width;
            core->sampleRate = sampleRate;
            // The amplitudes add up to 1.0, so no sample passes full scale, and harmonics 1, 3 and
            // 7 each complete whole cycles, so the table wraps without a jump. Only the first
            // waveform gets this signal.
            for (int i = 0; i < WaveformRecord::cycleLength; ++i)
            {
                const double x = 2.0 * M_PI * i / WaveformRecord::cycleLength;
                waves[0].samples[i] = (float) (0.6 * std::sin (x) + 0.3 * std::sin (3.0 * x) + 0.1 * std::sin (7.0 * x));
            }
            waves[0].copyGuardSamples();

            // The mode is an index from 0 to 5, stored below as a fraction: 8 voices give 2 / 5 =
            // 0.4. Counts other than 1, 8 and 16 fall through to 5, the entry meant for 32, so a
            // new count in the grid needs its own case here.
            const int mode = config.voices == 1 ? 0 : config.voices == 8 ? 2 : config.voices == 16 ? 3 : 5;
            for (int z = 0; z < config.zones; ++z)
            {
                // The array starts zeroed, so a value not set below stays at 0.
                float* v = values[z];
                v[SynthCore::volumeValue] = 0.5f;
                v[SynthCore::panValue] = 0.5f;
                v[SynthCore::voiceModeValue] = (float) mode / 5.0f;
                // Same scheme with four steps: 16x gives 1 / 3, and a factor other than 8, 16 or
                // 32 is taken as the 64x step.
                v[SynthCore::qualityValue] = (float) (config.oversampling == 8 ? 0 : config.oversampling == 16 ? 1
                                                      : config.oversampling == 32 ? 2 : 3) / 3.0f;
                v[SynthCore::bendRangeValue] = 0.25f;
                v[SynthCore::octaveValue] = v[SynthCore::tuneValue] = v[SynthCore::fineValue] = 0.5f;
                for (int env : { SynthCore::amplitudeEnvelope, SynthCore::filterEnvelope, SynthCore::pitchEnvelope })
                {
                    v[env + SynthCore::envAttack] = 0.05f;
                    v[env + SynthCore::envSustain] = 0.8f;
                    v[env + SynthCore::envRelease] = 0.2f;
                }
                v[SynthCore::filterFreqValue] = 0.7f;
                v[SynthCore::filterRezoValue] = 0.3f;
                v[SynthCore::filterEnvelopeValue] = 0.7f;
                v[SynthCore::filterModeValue] = 4.0f / 7.0f;   // two stages, the dearer filter
                for (int l = 0; l < config.layers; ++l)
                {
                    // The records are held through unique_ptr, so their addresses stay the same
                    // while the vector grows. The pointer array itself may move on a push_back,
                    // which is why bindZone gets it only after the loop.
                    layers[z].push_back (std::make_unique<LayerRecord>());
                    layers[z].back()->volume = 0.5f;
                    pointers[z].push_back (layers[z].back().get());
                }
                core->bindZone (z, pointers[z].data(), config.layers, &aFrequency, waves.get());
                prepare (z);
                // Notes start once the zone is bound and has its values. Each voice gets a pitch
                // of its own, two semitones apart: 32 voices span notes 36 to 98. More than 46
                // voices would pass the MIDI limit of 127.
                for (int n = 0; n < config.voices; ++n)
                    core->zoneNoteOn (z, VoiceEvent::makeNoteOn (1, 36 + 2 * n, 100));
            }
            zoneCount = config.zones;
        }

        // Passes no events, so the notes started in the constructor stay held from block to block.
        // The zones are prepared again each time, which makes that work part of the measured cost.
        void renderBlock()
        {
            ScopedFlushDenormals noDenormals;
            for (int z = 0; z < zoneCount; ++z)
                prepare (z);
            std::fill (left, left + blockSamples, 0.0f);
            std::fill (right, right + blockSamples, 0.0f);
            // All four zones share one stereo pair, cleared just above. With more than four zones
            // in the core, the remaining entries would be null.
            float* const lefts[SynthCore::numZones] = { left, left, left, left };
            float* const rights[SynthCore::numZones] = { right, right, right, right };
            core->renderBlock (nullptr, 0, lefts, rights, blockSamples);
            benchmark::DoNotOptimize (left[blockSamples - 1]);
        }

    private:
        void prepare (int z)   { core->prepareZone (z, values[z], pointers[z].data(), (int) pointers[z].size()); }

        std::unique_ptr<SynthCore> core = std::make_unique<SynthCore>();
        float values[SynthCore::numZones][SynthCore::numZoneValues] {};
        std::vector<std::unique_ptr<LayerRecord>> layers[SynthCore::numZones];
        std::vector<LayerRecord*> pointers[SynthCore::numZones];
        std::unique_ptr<WaveformRecord[]> waves { new WaveformRecord[LayerRecord::wavesPerZone] };
        // The core is given this member's address in bindZone, so a Rig has to stay where it was
        // built.
        float aFrequency = 440.0f;
        int zoneCount = 0;
        float left[blockSamples] {}, right[blockSamples] {};
    };

    struct BlockTimes
    {
        double mean = 0, p99 = 0, max = 0;
    };

    // Takes its own copy because it sorts. The percentile is an index into the sorted times: 150
    // blocks give index 148, the second largest, while 20 blocks give index 19, the same as the
    // maximum. An empty list gives zeros.
    BlockTimes summarise (std::vector<double> us)
    {
        BlockTimes t;
        if (us.empty())
            return t;
        for (double u : us)
            t.mean += u;
        t.mean /= (double) us.size();
        std::sort (us.begin(), us.end());
        t.p99 = us[std::min (us.size() - 1, (size_t) ((double) us.size() * 0.99))];
        t.max = us.back();
        return t;
    }

    double microsecondsOf (Rig& rig)
    {
        const auto t0 = std::chrono::steady_clock::now();
        rig.renderBlock();
        return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count();
    }

    /** Mean block times of the scalar reference per configuration in this run. */
    std::map<Config, double>& scalarMeans()
    {
        static std::map<Config, double> means;
        return means;
    }

    /** The scalar reference's mean, measured here when its own benchmark was filtered out. */
    double scalarMean (const Config& config)
    {
        auto& means = scalarMeans();
        auto found = means.find (config);
        if (found != means.end())
            return found->second;
        Rig rig (config, DspCpu::Width::scalar);
        std::vector<double> us;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
        // Takes at least 20 blocks however slow they are, then goes on until 300 ms have passed or
        // 2000 blocks are in. Blocks of 100 us stop at 2000 after about 200 ms; blocks of 50 ms
        // stop at 20 after a second.
        while (us.size() < 20 || (std::chrono::steady_clock::now() < until && us.size() < 2000))
            us.push_back (microsecondsOf (rig));
        // Stored, so the next vector width of the same configuration finds it and does not measure
        // again.
        return means[config] = summarise (us).mean;
    }

    const char* widthName (DspCpu::Width w)
    {
        return w == DspCpu::Width::scalar ? "scalar" : w == DspCpu::Width::sse2 ? "sse2" : "avx";
    }

    void renderBlocks (benchmark::State& state, Config config, DspCpu::Width width)
    {
        // Checked before the rig is built, since AVX instructions on a processor without them
        // would end the program.
        if (width == DspCpu::Width::avx && DspCpu::detectLevel() < DspCpu::avx)
            return state.SkipWithError ("no AVX with FMA on this processor");
        Rig rig (config, width);
        std::vector<double> us;
        // Room for 65536 times up front, so that the list seldom has to grow inside the benchmark
        // loop.
        us.reserve (1 << 16);
        for (auto _ : state)
            us.push_back (microsecondsOf (rig));

        const auto times = summarise (us);
        // A block lasts 256 / 48000 s, about 5333 us. A mean of 533 us therefore gives a real-time
        // factor of 10 and a core share of 0.1.
        const double blockUs = blockSamples * 1.0e6 / sampleRate;
        state.counters["mean_us"] = times.mean;
        state.counters["p99_us"] = times.p99;
        state.counters["max_us"] = times.max;
        state.counters["realtime_x"] = blockUs / times.mean;
        state.counters["core_share"] = times.mean / blockUs;
        // Done after the timed loop, so a scalar measurement started by scalarMean does not count
        // towards the vector width's own time.
        if (width == DspCpu::Width::scalar)
            scalarMeans()[config] = times.mean;   // the vector runs after this one compare with it
        else
            state.counters["speedup"] = scalarMean (config) / times.mean;
    }

    void add (const Config& c, DspCpu::Width width)
    {
        // Each parameter is spelled out so that a benchmark filter can pick on it, as in
        // VoiceEngine/zones:1/voices:8/layers:4/os:16/sse2.
        const auto name = "VoiceEngine/zones:" + std::to_string (c.zones) + "/voices:" + std::to_string (c.voices)
                          + "/layers:" + std::to_string (c.layers) + "/os:" + std::to_string (c.oversampling) + "/"
                          + widthName (width);
        benchmark::RegisterBenchmark (name.c_str(), renderBlocks, c, width)->Unit (benchmark::kMicrosecond)->MinTime (0.2);
    }
}

int main (int argc, char** argv)
{
    bool full = false;
    int kept = 1;
    // Closes the gap left by the removed flag in place; kept never runs ahead of i, so no argument
    // is overwritten before it is read. This has to come before Initialize, which then gets only
    // the remaining arguments.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--full") == 0)
            full = true;
        else
            argv[kept++] = argv[i];
    argc = kept;

    // Scalar comes first because benchmarks run in the order they are registered, and the vector
    // widths then find its mean ready.
    const auto widths = { DspCpu::Width::scalar, DspCpu::Width::sse2, DspCpu::Width::avx };
    const std::vector<int> voices = full ? std::vector<int> { 1, 8, 16, 32 } : std::vector<int> { 8, 32 };
    const std::vector<int> layers = full ? std::vector<int> { 1, 4, 16 } : std::vector<int> { 4 };
    const std::vector<int> factors = full ? std::vector<int> { 8, 16, 32, 64 } : std::vector<int> { 16 };
    for (int v : voices)
        for (int l : layers)
            for (int o : factors)
                for (auto w : widths)
                    add ({ 1, v, l, o }, w);
    // Added in both sets, making 9 benchmarks in the reduced one and 147 in the full one. Every
    // zone has its own 32 notes, 128 in all.
    for (auto w : widths)
        add ({ 4, 32, 4, 16 }, w);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

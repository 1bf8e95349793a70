// Processing cost of the reverbs at 48 kHz per stereo sample for host blocks of 4, 64 and 512 samples,
// beside a plain copy of the same buffers, and the cost of one Decay change on the echo.
//
// hostedAgainstPeer: each reverb library and Debian's Dragonfly Plate Reverb loaded through JUCE's VST2
// hosting, fed the same noise in alternating blocks; "ratio" is our time over the peer's (goal: at most 1).
// It is skipped when the peer is not installed (scripts/install-deps.sh installs it).
#include "bench/support/HostedEffect.h"

#include "effects/reverb/dsp/DxLightReverb.h"
#include "effects/reverb/dsp/EchoReverb.h"
#include "effects/reverb/dsp/LiteReverb.h"
#include "effects/reverb/dsp/QuadReverb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    template <typename Processor>
    void processBlocks (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        auto reverb = std::make_unique<Processor>();
        reverb->setSampleRate (48000.0f);
        std::vector<float> l ((size_t) block), r ((size_t) block);
        unsigned seed = 1;
        for (int i = 0; i < block; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            l[(size_t) i] = (float) (seed >> 9) / 8388608.0f - 0.5f;
            r[(size_t) i] = -l[(size_t) i];
        }
        std::vector<float> inL = l, inR = r;
        for (auto _ : state)
        {
            std::memcpy (l.data(), inL.data(), sizeof (float) * (size_t) block);
            std::memcpy (r.data(), inR.data(), sizeof (float) * (size_t) block);
            reverb->process (l.data(), r.data(), l.data(), r.data(), block);
            benchmark::DoNotOptimize (l.data());
            benchmark::DoNotOptimize (r.data());
        }
        state.counters["per_sample"] = benchmark::Counter ((double) block, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    }

    // The same buffers copied, as the floor every plug-in call pays in the engine.
    void plainCopy (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        std::vector<float> l ((size_t) block, 0.25f), r ((size_t) block, -0.25f), inL = l, inR = r;
        for (auto _ : state)
        {
            std::memcpy (l.data(), inL.data(), sizeof (float) * (size_t) block);
            std::memcpy (r.data(), inR.data(), sizeof (float) * (size_t) block);
            benchmark::DoNotOptimize (l.data());
            benchmark::DoNotOptimize (r.data());
            benchmark::ClobberMemory();
        }
        state.counters["per_sample"] = benchmark::Counter ((double) block, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    }

    // Each change resizes and clears both cores' tanks.
    void echoDecayChange (benchmark::State& state)
    {
        EchoReverb echo;
        echo.setSampleRate (48000.0f);
        bool flip = false;
        for (auto _ : state)
        {
            echo.setParameter (EchoReverb::decay, flip ? 0.5f : 0.6f);
            flip = ! flip;
            benchmark::ClobberMemory();
        }
    }
}

namespace
{
    const char* const libraries[] = { "Aero Hall Echo", "Aero Hall Quad", "Aero Hall Lite", "Reverb DX Light" };

    void hostedAgainstPeer (benchmark::State& state)
    {
        const std::string name = libraries[state.range (0)];
        const int block = (int) state.range (1);
        state.SetLabel (name);
        if (std::string (MIRVO_PEER_REVERB_PATH).empty())
        {
            state.SkipWithError ("Dragonfly Plate Reverb is not installed");
            return;
        }
        benchsupport::HostedEffect ours (std::string (MIRVO_REVERB_PLUGIN_DIR) + "/" + name + ".so", 48000.0, block);
        benchsupport::HostedEffect peer (MIRVO_PEER_REVERB_PATH, 48000.0, block);
        if (! ours.loaded() || ! peer.loaded())
        {
            state.SkipWithError ("a plug-in did not load");
            return;
        }

        std::vector<float> l ((size_t) block), r ((size_t) block);
        unsigned seed = 7;
        for (int i = 0; i < block; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            l[(size_t) i] = ((float) (seed >> 9) / 8388608.0f - 0.5f) * 0.5f;
            r[(size_t) i] = -0.7f * l[(size_t) i];
        }
        benchsupport::measureAgainstPeer (state, ours, peer, l.data(), r.data(), block);
    }
}

BENCHMARK (plainCopy)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (processBlocks, EchoReverb)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (processBlocks, QuadReverb)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (processBlocks, LiteReverb)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (processBlocks, DxLightReverb)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK (echoDecayChange);
BENCHMARK (hostedAgainstPeer)->ArgsProduct ({ { 0, 1, 2, 3 }, { 64, 512 } })->UseManualTime()->MinTime (0.5);

int main (int argc, char** argv)
{
    return benchsupport::runWithJuce (argc, argv);
}

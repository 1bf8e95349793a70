// The limiter's cost per stereo sample at 48 kHz, beside a plain copy of the same buffers in the same run
// (the ratio is the figure to watch), for the engine's 4-sample blocks and larger host blocks; and the
// same after a long silence, where denormals would show as a slowdown.
//
// hostedAgainstPeer: our limiter library and LSP's stereo limiter loaded through JUCE's VST2 hosting, fed the
// same loud noise in alternating blocks; "ratio" is our time over the peer's. Skipped when the peer is not
// installed (scripts/install-deps.sh installs it).
#include "bench/support/HostedEffect.h"

#include "effects/limiter/Pressa.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
VstIntPtr host (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : (opcode == audioMasterGetSampleRate ? 48000 : 0);
}

struct Buffers
{
    Buffers (const Buffers&) = delete; // the channel pointers point into this object

    explicit Buffers (int frames, bool silent)
        : left ((size_t) frames), right ((size_t) frames), outLeft ((size_t) frames), outRight ((size_t) frames)
    {
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-2.0f, 2.0f);
        if (! silent)
            for (int i = 0; i < frames; ++i)
            {
                left[(size_t) i] = noise (random);
                right[(size_t) i] = noise (random);
            }
    }
    std::vector<float> left, right, outLeft, outRight;
    float* inputs[2] = { left.data(), right.data() };
    float* outputs[2] = { outLeft.data(), outRight.data() };
};

void setNsPerSample (benchmark::State& state, int frames)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * frames);
    // Seconds per stereo sample, printed with an SI prefix ("12.3n" = 12.3 ns).
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * frames,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void limiter (benchmark::State& state, bool afterSilence)
{
    const int frames = (int) state.range (0);
    Pressa pressa (&host);
    pressa.setSampleRate (48000.0f);
    pressa.setParameter (0, 0.5f); // -15 dB threshold: the limiter works all the time
    Buffers buffers (frames, afterSilence);
    if (afterSilence)
    {
        Buffers silence (512, true);
        for (int i = 0; i < 48000 * 20 / 512; ++i) // twenty seconds
            pressa.processReplacing (silence.inputs, silence.outputs, 512);
    }
    for (auto _ : state)
    {
        pressa.processReplacing (buffers.inputs, buffers.outputs, frames);
        benchmark::DoNotOptimize (buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    setNsPerSample (state, frames);
}

void copyLoop (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    Buffers buffers (frames, false);
    for (auto _ : state)
    {
        std::memcpy (buffers.outLeft.data(), buffers.left.data(), sizeof (float) * (size_t) frames);
        std::memcpy (buffers.outRight.data(), buffers.right.data(), sizeof (float) * (size_t) frames);
        benchmark::DoNotOptimize (buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    setNsPerSample (state, frames);
}
void hostedAgainstPeer (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    if (std::string (MIRVO_PEER_LIMITER_PATH).empty())
    {
        state.SkipWithError ("the LSP stereo limiter is not installed");
        return;
    }
    benchsupport::HostedEffect ours (MIRVO_LIMITER_PATH, 48000.0, frames);
    benchsupport::HostedEffect peer (MIRVO_PEER_LIMITER_PATH, 48000.0, frames);
    if (! ours.loaded() || ! peer.loaded())
    {
        state.SkipWithError ("a plug-in did not load");
        return;
    }
    ours.plugin().getParameters()[0]->setValue (0.5f); // -15 dB threshold, as above
    Buffers buffers (frames, false);
    benchsupport::measureAgainstPeer (state, ours, peer, buffers.left.data(), buffers.right.data(), frames);
}
} // namespace

BENCHMARK (copyLoop)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (limiter, loud, false)->Arg (4)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (limiter, after_long_silence, true)->Arg (4)->Arg (64)->Arg (512);

BENCHMARK (hostedAgainstPeer)->Arg (4)->Arg (64)->Arg (512)->UseManualTime()->MinTime (0.5);

int main (int argc, char** argv)
{
    return benchsupport::runWithJuce (argc, argv);
}

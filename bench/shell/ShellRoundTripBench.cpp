// Round trip of one stereo block through the shell (loaded as a VST3 by the framework's hosting), the audio
// pipe and an engine, beside the bare reference: a second process answering the same byte counts on a FIFO
// pair with plain blocking read()/write(), in the same run (617/527 bytes at 64 samples, 4201/4111 at 512).
// Counters: p50, p99 and max in microseconds. PairedWithBare alternates one bare and one shell round trip,
// so both see the same moment of a busy machine; the run ends with its ratios.
//
// Where the time goes (timestamps taken inside the shell and the engine on an 8-core VM): the shell's own
// work before the write and after the read is 0.2-0.5 us, the engine's from the end of its read to its
// write 0.45-0.7 us, and the exchange itself (write to end of read) takes what the bare ping-pong takes,
// 21-28 us against 22-25 us. The rest of a round trip is the hosting framework's and its plug-in wrapper's
// per-block work, about 5.5-6 us (ShellWithoutExchange): both walk the change flags of every parameter
// (the shell's 6000 plus the host side's MIDI controller parameters) on every block.
//
// System calls per block, counted with `strace -f` over a run of ShellRoundTrip/64: the host's audio thread
// makes one write (marker, count and body together), one poll and one read (the whole reply); the engine's
// audio thread one poll, one read and one write. No signal-mask calls: the shell keeps its own reader on the
// audio FIFO it writes, so those writes cannot raise SIGPIPE. The bare reference makes one write and one read
// on each side; on a paravirtualised machine each system call costs about 1.3 us, so they set the floor.
#include "bench/support/BareFifoPingPong.h"
#include "bench/support/LatencyRecorder.h"
#include "bench/support/ProcessCpu.h"
#include "engine/link/BlockMessage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <map>
#include <unistd.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int channels = 2;
    constexpr size_t blockHeader = 5;   // marker and count in front of the body

    /** The host's input for each block: the processor works in place, so it is written again every time. */
    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.25f * (float) ((i % 7) - 3) / 3.0f);
    }

    size_t requestBytes (int n)   { return blockHeader + BlockMessage::wireSize (channels, n, true, 0, 0); }
    size_t replyBytes (int n)     { return blockHeader + BlockReply::wireSize (channels, n, 0, 0); }

    /** CPU time in ms our child processes (the engine) used over the next ms milliseconds. */
    double engineCpuMsOver (int ms)
    {
        const auto before = ProcessCpu::childrenMs();
        juce::Thread::sleep (ms);
        return ProcessCpu::childrenMs() - before;
    }

    ShellTestSetup::Options rigOptions()
    {
        ShellTestSetup::Options options;
        options.engineProgram = juce::File (MIRVO_BENCH_ENGINE_PATH);
        options.engineLog = false;
        return options;
    }

    /** One temporary data folder with the engine, for the whole run. */
    struct Rig
    {
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce { std::make_unique<juce::ScopedJuceInitialiser_GUI>() };
        ShellTestSetup setup { rigOptions() };
        std::unique_ptr<juce::AudioPluginInstance> shell;
        bool linked = false;

        Rig()
        {
            juce::String error;
            shell = ShellHost::load (ShellHost::Format::vst3, rate, 4096, error);
            if (shell == nullptr)
                return;

            linked = setup.waitForHandOff();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
            for (int i = 0; i < 100; ++i)
                ShellHost::process (*shell, 64, 0.2f);

            // After a start the shell reads every parameter's name and text from the engine over the control
            // pipe; the measurement waits until that has finished, so it shares the machine with nothing of ours.
            waitFor ([] { return engineCpuMsOver (200) < 5; }, 120000);
        }

        static Rig& get()   { static Rig rig; return rig; }

        /** The rig once its shell has loaded and linked; otherwise the benchmark is skipped and nullptr. */
        static Rig* ready (benchmark::State& state)
        {
            auto& rig = get();
            if (rig.shell != nullptr && rig.linked)
                return &rig;
            state.SkipWithError ("shell did not load or link");
            return nullptr;
        }
    };
}

namespace
{
    /** The newest figures of the paired and host-share benchmarks, for the summary at the end. */
    struct Figures
    {
        double shellP50 = 0, shellP99 = 0, bareP50 = 0, bareP99 = 0, hostShareP50 = 0;
    };

    std::map<int, Figures>& figures()
    {
        static std::map<int, Figures> f;
        return f;
    }

    void printSummary()
    {
        for (const auto& [n, f] : figures())
        {
            if (f.bareP50 <= 0 || f.bareP99 <= 0)
                continue;

            std::printf ("Paired at %d samples: p50 %.1f us against bare %.1f us = %.2fx (goal <= 1.5x); "
                         "p99 %.1f against %.1f us = %.2fx (goal <= 2x)",
                         n, f.shellP50, f.bareP50, f.shellP50 / f.bareP50, f.shellP99, f.bareP99,
                         f.shellP99 / f.bareP99);
            if (f.hostShareP50 > 0)
                std::printf ("; host and wrapper share %.1f us, round trip less that share %.2fx",
                             f.hostShareP50, (f.shellP50 - f.hostShareP50) / f.bareP50);
            std::printf ("\n");
        }
    }
}

static void ShellRoundTrip (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto* linked = Rig::ready (state);
    if (linked == nullptr)
        return;
    auto& rig = *linked;

    juce::AudioBuffer<float> buffer (channels, n);
    juce::MidiBuffer midi;
    LatencyRecorder latency;

    for (auto _ : state)
    {
        fillInput (buffer);

        latency.start();
        rig.shell->processBlock (buffer, midi);
        latency.stop();
    }

    latency.report (state);
    state.counters["request_bytes"] = (double) requestBytes (n);
    state.counters["reply_bytes"] = (double) replyBytes (n);
}

/** The host's and the plug-in wrapper's share of a round trip: the same calls into the shell while it lets the
    engine sleep (after 8 s of silence a silent block is only cleared), so nothing crosses the link. */
static void ShellWithoutExchange (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto* linked = Rig::ready (state);
    if (linked == nullptr)
        return;
    auto& rig = *linked;

    juce::AudioBuffer<float> buffer (channels, n);
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) (9.0 * rate) / n; ++i)
    {
        buffer.clear();
        rig.shell->processBlock (buffer, midi);
    }

    LatencyRecorder latency;
    for (auto _ : state)
    {
        buffer.clear();
        latency.start();
        rig.shell->processBlock (buffer, midi);
        latency.stop();
    }
    latency.report (state);
    figures()[n].hostShareP50 = latency.quantile (0.5);
}

/** One bare round trip, then one through the shell, in turn: the ratio is taken under the same load. */
static void PairedWithBare (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto* linked = Rig::ready (state);
    if (linked == nullptr)
        return;
    auto& rig = *linked;

    BareFifoPingPong bare (requestBytes (n), replyBytes (n));
    if (! bare.isReady())
    {
        state.SkipWithError ("no peer");
        return;
    }

    juce::AudioBuffer<float> buffer (channels, n);
    juce::MidiBuffer midi;
    LatencyRecorder shellLatency, bareLatency;

    for (auto _ : state)
    {
        fillInput (buffer);

        bareLatency.start();
        const bool ok = bare.roundTrip();
        bareLatency.stop();

        shellLatency.start();
        rig.shell->processBlock (buffer, midi);
        shellLatency.stop();

        if (! ok)
        {
            state.SkipWithError ("peer failed");
            return;
        }
    }

    shellLatency.report (state);
    bareLatency.report (state, "bare_");

    auto& f = figures()[n];
    f.shellP50 = shellLatency.quantile (0.5);
    f.shellP99 = shellLatency.quantile (0.99);
    f.bareP50 = bareLatency.quantile (0.5);
    f.bareP99 = bareLatency.quantile (0.99);
    if (f.bareP50 > 0 && f.bareP99 > 0)
    {
        state.counters["p50_ratio"] = f.shellP50 / f.bareP50;
        state.counters["p99_ratio"] = f.shellP99 / f.bareP99;
    }
}

static void BareFifoTwoProcesses (benchmark::State& state)
{
    const int n = (int) state.range (0);
    BareFifoPingPong::measure (state, requestBytes (n), replyBytes (n));
    state.counters["request_bytes"] = (double) requestBytes (n);
    state.counters["reply_bytes"] = (double) replyBytes (n);
}

// Interleaved, so both see the same machine load.
BENCHMARK (BareFifoTwoProcesses)->Arg (64)->MinTime (0.5)->UseRealTime();
BENCHMARK (ShellRoundTrip)->Arg (64)->MinTime (0.5)->UseRealTime();
BENCHMARK (BareFifoTwoProcesses)->Arg (512)->MinTime (0.5)->UseRealTime();
BENCHMARK (ShellRoundTrip)->Arg (512)->MinTime (0.5)->UseRealTime();
BENCHMARK (BareFifoTwoProcesses)->Arg (32)->Arg (128)->Arg (4096)->MinTime (0.5)->UseRealTime();
BENCHMARK (ShellRoundTrip)->Arg (32)->Arg (128)->Arg (4096)->MinTime (0.5)->UseRealTime();
BENCHMARK (PairedWithBare)->Arg (64)->Arg (512)->MinTime (1.0)->UseRealTime();
BENCHMARK (ShellWithoutExchange)->Arg (64)->Arg (512)->MinTime (0.5)->UseRealTime();

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv))
        return 0;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}

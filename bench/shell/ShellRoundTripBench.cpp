// Round trip of one stereo block through the shell (loaded as a VST3 by the framework's hosting), the audio
// pipe and an engine, beside the bare reference: a second process answering the same byte counts on a FIFO
// pair with plain blocking read()/write(), in the same run (617/527 bytes at 64 samples, 4201/4111 at 512).
// Counters: p50, p99 and max in microseconds.
//
// System calls per block, counted with `strace -f` over a run of ShellRoundTrip/64: the host's audio thread
// makes one write (marker, count and body together), one poll and one read (the whole reply); the engine's
// audio thread one poll, one read and one write. No signal-mask calls: the shell keeps its own reader on the
// audio FIFO it writes, so those writes cannot raise SIGPIPE. The bare reference makes one write and one read
// on each side; on a paravirtualised machine each system call costs about 1.3 us, so they set the floor.
#include "BareFifoPingPong.h"
#include "BlockMessage.h"
#include "LatencyRecorder.h"
#include "ProcessCpu.h"
#include "ShellHost.h"
#include "ShellTestSetup.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int channels = 2;
    constexpr size_t blockHeader = 5;   // marker and count in front of the body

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
    };
}

static void ShellRoundTrip (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto& rig = Rig::get();
    if (rig.shell == nullptr || ! rig.linked)
    {
        state.SkipWithError ("shell did not load or link");
        return;
    }

    juce::AudioBuffer<float> buffer (channels, n);
    juce::MidiBuffer midi;
    LatencyRecorder latency;

    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, 0.25f * (float) ((i % 7) - 3) / 3.0f);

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
    auto& rig = Rig::get();
    if (rig.shell == nullptr || ! rig.linked)
    {
        state.SkipWithError ("shell did not load or link");
        return;
    }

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
BENCHMARK (ShellWithoutExchange)->Arg (64)->Arg (512)->MinTime (0.5)->UseRealTime();

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv))
        return 0;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

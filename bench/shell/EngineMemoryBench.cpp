// What one engine holds in memory, beside a peer synthesizer plug-in in the same run: the built shell (VST3)
// is loaded as a host loads it, on the staged default data folder, and starts its engine; its editor is never
// opened. Blocks come once per block period at 48 kHz, 512 samples: 16 notes held for 2 s (held_*: the
// engine's resident size then), then silence until the engine's resident size has stayed within 64 kB for
// 2 s (the engine is idle: engine_*). The peer (Debian's amsynth, VST2; MIRVO_BENCH_PEER names another) is
// loaded in this process first and plays the same chord; peer_mb is how much this process's resident size
// grew with it, engine_to_peer the ratio. Sizes in MB, as the kernel counts them (VmRSS): anon are anonymous
// pages (heap, stacks, private data), file the pages of mapped files (code, fonts), shmem shared memory.
// within_25mb is 1 where the idle engine stays within 25 MB.
// Then the shell's editor is opened (the engine builds its own editor and sends frames) for 3 s and closed
// again: opened_mb is the engine's resident size while it is open, reclosed_mb once it has settled after the
// close (the engine keeps the editor it built, as it always has).
#include "bench/support/PeerSynth.h"
#include "bench/support/ProcessMemory.h"
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"
#include "tests/support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int notes = 16;

    double nowMs()
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /** The running engine among this process's children (the one not yet reaped), or 0. */
    int enginePid()
    {
        for (int pid : ThreadCpu::children())
            if (! juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString()
                      .fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z"))
                return pid;
        return 0;
    }

    juce::MidiBuffer chord (bool on)
    {
        juce::MidiBuffer midi;
        for (int n = 0; n < notes; ++n)
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100)
                              : juce::MidiMessage::noteOff (1, 48 + n), 0);
        return midi;
    }

    /** Blocks of the plug-in, one per block period, for the given time; the message loop runs between them
        (the shell's timers and the engine's start need it). */
    void play (juce::AudioPluginInstance& plugin, double ms, juce::MidiBuffer first = {})
    {
        const auto blockMs = 1000.0 * blockSize / rate;
        const auto start = nowMs();
        for (int block = 0; nowMs() < start + ms; ++block)
        {
            ShellHost::process (plugin, blockSize, 0.0f, block == 0 ? first : juce::MidiBuffer());
            const auto next = start + (block + 1) * blockMs;
            if (next > nowMs())
                ShellTestSetup::pump ((int) std::ceil (next - nowMs()));
        }
    }

    /** Plays silence until the engine's resident size has settled (64 kB either way over 2 s), a minute at
        most; false when it did not. */
    bool settle (juce::AudioPluginInstance& plugin, int pid, ProcessMemory::Resident& settled)
    {
        settled = ProcessMemory::of (pid);
        const auto deadline = nowMs() + 60000.0;
        for (double settledSince = nowMs(); nowMs() - settledSince < 2000.0;)
        {
            if (nowMs() >= deadline)
                return false;
            play (plugin, 250.0);
            const auto now = ProcessMemory::of (pid);
            if (std::abs (now.rss - settled.rss) > 64.0 / 1024.0)
            {
                settled = now;
                settledSince = nowMs();
            }
        }
        return true;
    }

    void setMemoryCounters (benchmark::State& state, const char* prefix, const ProcessMemory::Resident& r)
    {
        const juce::String p (prefix);
        state.counters[(p + "_mb").toStdString()] = r.rss;
        state.counters[(p + "_anon_mb").toStdString()] = r.anon;
        state.counters[(p + "_file_mb").toStdString()] = r.file;
        state.counters[(p + "_shmem_mb").toStdString()] = r.shmem;
    }
}

static void EngineIdleResident (benchmark::State& state)
{
    const juce::File engine (MIRVO_BENCH_REAL_ENGINE_PATH);
    ShellTestSetup setup ({ juce::File(), false, true });
    RealEngineStage::mirrorStageOf (engine, setup.data);

    for (auto _ : state)
    {
        // The peer first, so what it adds to this process is counted before the shell's libraries come.
        juce::String error;
        const auto beforePeer = ProcessMemory::own();
        auto peer = PeerSynth::load (rate, blockSize, error);
        if (peer == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        play (*peer, 2000.0, chord (true));
        play (*peer, 500.0, chord (false));
        const auto peerGrowth = ProcessMemory::own().rss - beforePeer.rss;

        auto plugin = ShellHost::load (ShellHost::Format::vst3, rate, blockSize, error);
        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        play (*plugin, 500.0);
        const int pid = enginePid();
        if (pid == 0)
        {
            state.SkipWithError ("no engine started");
            return;
        }

        play (*plugin, 2000.0, chord (true));
        const auto held = ProcessMemory::of (pid);
        play (*plugin, 100.0, chord (false));

        ProcessMemory::Resident idle;
        if (! settle (*plugin, pid, idle))
            state.SkipWithError ("the engine's resident size did not settle within a minute");

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        play (*plugin, 3000.0);
        const auto opened = ProcessMemory::of (pid);
        editor.reset();
        ProcessMemory::Resident reclosed;
        settle (*plugin, pid, reclosed);

        setMemoryCounters (state, "engine", idle);
        setMemoryCounters (state, "held", held);
        state.counters["peer_mb"] = peerGrowth;
        state.counters["engine_to_peer"] = peerGrowth > 0 ? idle.rss / peerGrowth : 0.0;
        state.counters["within_25mb"] = idle.rss <= 25.0 ? 1.0 : 0.0;
        state.counters["opened_mb"] = opened.rss;
        state.counters["reclosed_mb"] = reclosed.rss;

        plugin->releaseResources();
        plugin.reset();
        peer->releaseResources();
        peer.reset();
        ShellTestSetup::pump (200);
    }
}
BENCHMARK (EngineIdleResident)->Iterations (1)->Unit (benchmark::kMillisecond);

// What a host waits for and pays when it creates the plug-in and when it picks a program, for the built shell
// (VST3 and VST2, the real engine on the staged default data folder) beside a peer synthesizer plug-in
// (Debian's amsynth, VST2; MIRVO_BENCH_PEER names another), all in this one run.
//
// Both formats are scanned first, outside the timing (a scan instantiates the plug-in; a host scans once and
// creates from what it found).
// CreationToReady: from the host's call that creates the plug-in to the moment it has read every parameter's
// name and value and every program's name (namesMs), and to the first block that sounds of a note sent in the
// first block processed, blocks coming once per block period (soundMs; soundBlock is that block's index, 0 when
// the first block sounds). createMs:
// the creation call alone; cpuMs: CPU of this process and the engine over all of it.
// ProgramChange: a program picked on the host's message thread until the host has read the new program's
// names and values (ms, cpuMs of the call and the reads), and the CPU of the 50 blocks and the message loop
// that follow it over those of 50 blocks without a change (followUpCpuMs: what the change costs later, a
// refresh the engine asks for included).
#include "bench/support/PeerSynth.h"
#include "bench/support/ProcessCpu.h"
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <utility>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    enum Subject { vst3 = 0, vst2 = 1, peer = 2 };

    double nowMs()
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double cpuMs()   { return ProcessCpu::ownMs() + ProcessCpu::childrenMs(); }

    /** The staged data folder with the built engine, for the whole run. */
    struct Stage
    {
        Stage()
        {
            const juce::File engine (MIRVO_BENCH_REAL_ENGINE_PATH);
            RealEngineStage::mirrorStageOf (engine, setup.data);
        }

        static Stage& get()   { static Stage stage; return stage; }

        ShellTestSetup setup { { juce::File(), false, true } };
    };

    /** What a host's scan found, once per format: the scan instantiates the plug-in, a host's creation of it
        later does not scan again. */
    struct Scanned
    {
        explicit Scanned (ShellHost::Format format) : description (ShellHost::describe (format, manager)) {}

        juce::AudioPluginFormatManager manager;
        std::unique_ptr<juce::PluginDescription> description;
    };

    std::unique_ptr<juce::AudioPluginInstance> create (Subject subject, juce::String& error)
    {
        if (subject == peer)
            return PeerSynth::load (rate, blockSize, error);

        static Scanned vst3Scan (ShellHost::Format::vst3), vst2Scan (ShellHost::Format::vst2);
        auto& scanned = subject == vst3 ? vst3Scan : vst2Scan;
        if (scanned.description == nullptr)
        {
            error = "no plug-in found in " + ShellHost::path (subject == vst3 ? ShellHost::Format::vst3 : ShellHost::Format::vst2);
            return nullptr;
        }
        auto instance = scanned.manager.createPluginInstance (*scanned.description, rate, blockSize, error);
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setPlayConfigDetails (2, 2, rate, blockSize);
            instance->prepareToPlay (rate, blockSize);
        }
        return instance;
    }

    /** Stages the data folder and scans both formats before anything is timed. */
    void prepareSubjects()
    {
        static bool prepared = false;
        if (std::exchange (prepared, true))
            return;
        Stage::get();
        for (auto subject : { vst3, vst2 })
        {
            juce::String error;
            auto scanned = create (subject, error);
            scanned.reset();
        }
        ShellTestSetup::pump (200);
    }

    /** What a host's parameter and preset lists read: every name and value, every program name. Returns
        how many parameter names were empty. */
    int readEverything (juce::AudioPluginInstance& plugin)
    {
        int unnamed = 0;
        float sum = 0.0f;
        for (auto* p : plugin.getParameters())
        {
            unnamed += p->getName (64).isEmpty() ? 1 : 0;
            sum += p->getValue();
        }
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            unnamed += plugin.getProgramName (i).isEmpty() ? 1 : 0;
        benchmark::DoNotOptimize (sum);
        return unnamed;
    }

    void releaseNotes (juce::AudioPluginInstance& plugin)
    {
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        ShellHost::process (plugin, blockSize, 0.0f, off);
    }

    void process (juce::AudioPluginInstance& plugin, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            ShellHost::process (plugin, blockSize, 0.0f);
        ShellTestSetup::pump (50);
    }
}

static void CreationToReady (benchmark::State& state)
{
    const auto subject = (Subject) state.range (0);
    prepareSubjects();
    double created = 0, named = 0, sounded = 0, cpu = 0, firstBlock = 0, unnamed = 0;

    for (auto _ : state)
    {
        const auto cpuBefore = cpuMs();
        const auto start = nowMs();
        juce::String error;
        auto plugin = create (subject, error);
        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        created += nowMs() - start;
        unnamed += readEverything (*plugin);
        named += nowMs() - start;

        // Blocks come as a real-time host's do, one per block period: a reply that misses its block leaves
        // that block silent and the next ones catch up, as they would in a session.
        const auto blockMs = 1000.0 * blockSize / rate;
        const auto firstBlockAt = nowMs();
        int block = 0;
        for (; block < 2000; ++block)
        {
            while (nowMs() < firstBlockAt + block * blockMs)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            if (ShellHost::process (*plugin, blockSize, 0.0f, midi).getMagnitude (0, blockSize) > 1.0e-3f)
                break;
        }
        sounded += nowMs() - start;
        firstBlock += block;
        cpu += cpuMs() - cpuBefore;
        state.SetIterationTime ((nowMs() - start) / 1000.0);

        releaseNotes (*plugin);
        plugin->releaseResources();
        plugin.reset();
        ShellTestSetup::pump (100);
    }

    const auto n = (double) state.iterations();
    state.counters["createMs"] = created / n;
    state.counters["namesMs"] = named / n;
    state.counters["soundMs"] = sounded / n;
    state.counters["soundBlock"] = firstBlock / n;
    state.counters["cpuMs"] = cpu / n;
    state.counters["unnamed"] = unnamed / n;
}
BENCHMARK (CreationToReady)->ArgName ("vst3_vst2_peer")->DenseRange (0, 2)->Iterations (5)->UseManualTime()
    ->Unit (benchmark::kMillisecond);

static void ProgramChange (benchmark::State& state)
{
    const auto subject = (Subject) state.range (0);
    prepareSubjects();
    juce::String error;
    auto plugin = create (subject, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    const int programs = juce::jmax (1, plugin->getNumPrograms());
    process (*plugin, 200);   // past the start

    double elapsed = 0, cpu = 0, followUp = 0;
    int program = 0;
    for (auto _ : state)
    {
        // What the blocks and the message loop cost without a change, to count only what the change adds.
        auto before = cpuMs();
        process (*plugin, 50);
        const auto quiet = cpuMs() - before;

        program = (program + 7) % programs;
        before = cpuMs();
        const auto start = nowMs();
        plugin->setCurrentProgram (program);
        readEverything (*plugin);
        const auto took = nowMs() - start;
        const auto callCpu = cpuMs() - before;
        state.SetIterationTime (took / 1000.0);

        before = cpuMs();
        process (*plugin, 50);
        followUp += juce::jmax (0.0, cpuMs() - before - quiet);
        elapsed += took;
        cpu += callCpu;
    }

    const auto n = (double) state.iterations();
    state.counters["ms"] = elapsed / n;
    state.counters["cpuMs"] = cpu / n;
    state.counters["followUpCpuMs"] = followUp / n;
    plugin->releaseResources();
}
BENCHMARK (ProgramChange)->ArgName ("vst3_vst2_peer")->DenseRange (0, 2)->Iterations (20)->UseManualTime()
    ->Unit (benchmark::kMillisecond);

// The shell editor's side of the remote display.
//
// ShellFrameRead: one frame reply read from memory into the editor's image at the engine editor's size
// (1000 x 740): every row (a first frame, after closeEditor or a resize), a tenth of the rows, and an unchanged
// frame (head and terminator only). CopyReference copies the same pixel bytes with memcpy in the same run, so
// the ratio shows what the checked reader costs over the copy itself. Counters: bytes per frame.
//
// IdleEditorCpu: CPU of this process (the shell) and of the engine (the test engine, answering every 5 ms
// poll with an unchanged frame) over 5 s with the editor open and nothing changing (after 8 s to settle),
// beside the same 5 s with no editor open. Counters: CPU in percent of one core.
//
// IdleRealEditorCpu: the same with the real engine and its synthesizer editor on the default data folder
// (this build's engine; MIRVO_BENCH_OTHER_ENGINE names another build's engine program to compare with).
#include "bench/support/ProcessCpu.h"
#include "engine/link/FrameEncoder.h"
#include "engine/link/FrameSources.h"
#include "shell/ShellFrameReader.h"
#include "shell/TandemCoreAudioProcessor.h"
#include "shell/TandemCoreAudioProcessorEditor.h"
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellTestSetup.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int editorWidth = 1000, editorHeight = 740;

    std::vector<uint8_t> frameWithRows (int everyNth)
    {
        std::vector<uint8_t> bytes, row ((size_t) editorWidth * 4, 0x5a);
        FrameEncoder frame (bytes);
        frame.begin (editorWidth, editorHeight);
        for (int y = 0; everyNth > 0 && y < editorHeight; y += everyNth)
            frame.addRow (y, row.data());
        frame.end();
        return bytes;
    }

    void ShellFrameRead (benchmark::State& state)
    {
        const auto bytes = frameWithRows ((int) state.range (0));
        juce::Image image (juce::Image::ARGB, editorWidth, editorHeight, true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            MemoryFrameSource source (bytes.data(), bytes.size());
            auto result = ShellFrameReader::read (source, image, [] { return true; });
            benchmark::DoNotOptimize (result.rows);
        }
        state.counters["bytes_per_frame"] = (double) bytes.size();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.size());
    }

    void CopyReference (benchmark::State& state)
    {
        const auto bytes = frameWithRows ((int) state.range (0));
        std::vector<uint8_t> target (bytes.size());
        for (auto _ : state)
        {
            std::memcpy (target.data(), bytes.data(), bytes.size());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.size());
    }

    // Argument: every n-th row changed (0: none).
    BENCHMARK (ShellFrameRead)->Arg (1)->Arg (10)->Arg (0)->Unit (benchmark::kMicrosecond);
    BENCHMARK (CopyReference)->Arg (1)->Arg (10)->Arg (0)->Unit (benchmark::kMicrosecond);

    /** Shell and engine CPU over 5 s periods of an idle link, with or without the editor open. */
    void measureIdle (benchmark::State& state, TandemCoreAudioProcessor& processor, bool withEditor)
    {
        if (! ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 60000))
        {
            state.SkipWithError ("the engine did not start");
            return;
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (withEditor)
        {
            editor.reset (processor.createEditorIfNeeded());
            auto* shellEditor = dynamic_cast<TandemCoreAudioProcessorEditor*> (editor.get());
            if (! ShellTestSetup::waitFor ([&] { return shellEditor->getEngineImage().isValid(); }, 30000))
            {
                state.SkipWithError ("no frame arrived");
                return;
            }
        }

        // The standalone program's keep-alive wakes the engine every 2 s, so its editor is polled for
        // frames for as long as it is open; so does this.
        struct KeepAwake : juce::Timer
        {
            explicit KeepAwake (TandemCoreAudioProcessor& p) : processor (p)   { startTimer (2000); }
            void timerCallback() override   { processor.wakeEngine(); }
            TandemCoreAudioProcessor& processor;
        } keepAwake (processor);

        // The start's parameter-name refresh runs first; the idle state comes after it.
        ShellTestSetup::pump (8000);

        constexpr int periodMs = 5000;
        double shell = 0, engine = 0;
        for (auto _ : state)
        {
            const auto ownBefore = ProcessCpu::ownMs(), childBefore = ProcessCpu::childrenMs();
            ShellTestSetup::pump (periodMs);
            shell += ProcessCpu::ownMs() - ownBefore;
            engine += ProcessCpu::childrenMs() - childBefore;
        }
        const auto periods = (double) state.iterations() * periodMs / 100.0;
        state.counters["shell_cpu_percent"] = shell / periods;
        state.counters["engine_cpu_percent"] = engine / periods;
        editor.reset();
    }

    void IdleEditorCpu (benchmark::State& state)
    {
        ShellTestSetup::Options options { juce::File (MIRVO_BENCH_TEST_ENGINE_PATH) };
        options.engineLog = false;
        ShellTestSetup setup (options);
        TandemCoreAudioProcessor processor;
        measureIdle (state, processor, state.range (0) != 0);
    }

    void IdleRealEditorCpu (benchmark::State& state)
    {
        ShellTestSetup setup ({ juce::File(), false, true });
        const juce::File stagedEngine (MIRVO_BENCH_REAL_ENGINE_PATH);
        const auto other = juce::SystemStats::getEnvironmentVariable ("MIRVO_BENCH_OTHER_ENGINE", {});
        const auto engine = other.isNotEmpty() ? juce::File (other) : stagedEngine;
        // The stage folder holds the engine three folders down ("Mirvo TQ/Process/App").
        RealEngineStage::mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory(),
                                      setup.data, engine);
        TandemCoreAudioProcessor processor;
        measureIdle (state, processor, state.range (0) != 0);
    }

    // Argument: 1 with the editor open, 0 without (the reference).
    BENCHMARK (IdleEditorCpu)->Arg (1)->Arg (0)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
    BENCHMARK (IdleRealEditorCpu)->Arg (1)->Arg (0)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
}

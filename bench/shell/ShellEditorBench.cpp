// The shell editor's side of the remote display.
//
// ShellFrameRead: one frame reply read from memory into the editor's image at the engine editor's size
// (1000 x 740): every row (a first frame, after closeEditor or a resize), a tenth of the rows, and an unchanged
// frame (head and terminator only). CopyReference copies the same pixel bytes with memcpy in the same run, so
// the ratio shows what the checked reader costs over the copy itself. Counters: bytes per frame.
//
// IdleEditorCpu: CPU of this process (the shell) and of the engine (the test engine, answering every 5 ms
// poll with an unchanged frame) over 5 s with the editor open and nothing changing (after 8 s to settle), beside the same 5 s with
// no editor open. Counters: CPU in percent of one core.
#include "FrameEncoder.h"
#include "FrameSources.h"
#include "ProcessCpu.h"
#include "ShellFrameReader.h"
#include "ShellTestSetup.h"
#include "TandemCoreAudioProcessor.h"
#include "TandemCoreAudioProcessorEditor.h"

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

    void IdleEditorCpu (benchmark::State& state)
    {
        const bool withEditor = state.range (0) != 0;
        ShellTestSetup::Options options { juce::File (MIRVO_BENCH_TEST_ENGINE_PATH) };
        options.engineLog = false;
        ShellTestSetup setup (options);
        TandemCoreAudioProcessor processor;
        if (! ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 30000))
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

    // Argument: 1 with the editor open, 0 without (the reference).
    BENCHMARK (IdleEditorCpu)->Arg (1)->Arg (0)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
}

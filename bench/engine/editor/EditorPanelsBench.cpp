// The synthesizer's real editor on the generated default skin: one frame painted with the fullest zones a
// program can have on screen, against the 25 ms editor tick ("shareOfTick"); the reference in the same run is
// the frame of an empty zone (skin and zone knobs only). And the rebuild a structural job makes of a zone
// with 16 sequenced layers of 128 steps (about 16,000 knobs): the whole job, and how long it holds the
// message manager lock (from before the panels are cleared until they are built again), which is how long
// the engine's message thread, and with it the editor, stands still. And the idle tick of an open editor
// that nothing changes, against the whole frame every tick painted before.
#include "bench/engine/BenchDataFolder.h"
#include "editor/MirvoKnob.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "engine/app/RemoteEditorHost.h"
#include "engine/processor/MirvoTqAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr double tickSeconds = 0.025;

    enum class Fill { empty, staticLayers, sequencedLayers };

    /** The processor and its editor with zone 1 of the current program filled as asked (every section shown). */
    struct EditorRig
    {
        explicit EditorRig (Fill fill)
        {
            MEditorModel model (*processor);
            auto& program = *model.getCurrentProgramRecord();
            for (int z = 0; z < MirvoTqAudioProcessor::numZones; ++z)
            {
                program.layers[z].clear();
                program.effects[z].clear();
            }
            for (int i = 0; fill != Fill::empty && i < 16; ++i)
            {
                auto* layer = program.layers[0].add (new LayerRecord());
                layer->zoneWaveforms = processor->getModelForTests().getZoneWaveforms (0);
                layer->kindFlag = fill == Fill::staticLayers ? 1 : 0;
                layer->stepCount = fill == Fill::staticLayers ? 1 : 128;
            }
            for (auto& shown : program.zoneSwitches[0])
                shown = true;
            processor->bindParametersToSelection();
            MirvoTqAudioProcessorEditor::install();
            editor.reset (static_cast<MirvoTqAudioProcessorEditor*> (processor->createEditorIfNeeded()));
            editor->stopTimer();   // frames are painted by the benchmark only
        }

        ~EditorRig()   { editor.reset(); }

        int countKnobs (const juce::Component& c) const
        {
            int n = dynamic_cast<const MirvoKnob*> (&c) != nullptr ? 1 : 0;
            for (auto* child : c.getChildren())
                n += countKnobs (*child);
            return n;
        }

        BenchDataFolder folder;
        std::unique_ptr<MirvoTqAudioProcessor> processor = MirvoTqAudioProcessor::createProcessor();
        std::unique_ptr<MirvoTqAudioProcessorEditor> editor;
    };

    void paintFrames (benchmark::State& state, Fill fill)
    {
        EditorRig rig (fill);
        juce::Image frame (juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
        const auto start = Clock::now();
        for (auto _ : state)
        {
            juce::Graphics g (frame);
            rig.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (1, 1));
        }
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.counters["shareOfTick"] = state.iterations() > 0 ? elapsed.count() / (double) state.iterations() / tickSeconds : 0.0;
        state.counters["knobs"] = rig.countKnobs (*rig.editor);
    }

    void BM_Frame_SixteenStaticLayers (benchmark::State& s)        { paintFrames (s, Fill::staticLayers); }
    void BM_Frame_SixteenSequencedLayers (benchmark::State& s)     { paintFrames (s, Fill::sequencedLayers); }
    void BM_Reference_FrameOfAnEmptyZone (benchmark::State& s)     { paintFrames (s, Fill::empty); }

    /** An open editor that nothing changes: the editor's timer tick as the engine runs it (the remote host
        replays no input and renders the frame), the frame taken at once as the image thread takes it. The
        whole frame painted per tick above is what every tick cost before frames painted only what changed. */
    void idleTicks (benchmark::State& state, Fill fill)
    {
        EditorRig rig (fill);
        RemoteEditorHost host;
        juce::uint32 now = 0;   // one tick of time per tick: the whole frame comes as often as it would
        host.clock = [&now] { return now; };
        juce::Component window;
        window.setSize (rig.editor->getWidth(), rig.editor->getHeight());
        window.addAndMakeVisible (*rig.editor);
        host.attach (window, *rig.editor, juce::File());
        rig.editor->timerCallback();   // the first frame is whole
        host.frameSent();

        const auto start = Clock::now();
        for (auto _ : state)
        {
            now += (juce::uint32) MirvoTqAudioProcessorEditor::tickMs;
            rig.editor->timerCallback();
            benchmark::DoNotOptimize (host.getReadyFrame());
            host.frameSent();
        }
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        rig.editor->stopTimer();
        host.detach();
        window.removeChildComponent (rig.editor.get());
        state.counters["shareOfTick"] = state.iterations() > 0 ? elapsed.count() / (double) state.iterations() / tickSeconds : 0.0;
    }

    void BM_IdleTick_SixteenStaticLayers (benchmark::State& s)      { idleTicks (s, Fill::staticLayers); }
    void BM_IdleTick_SixteenSequencedLayers (benchmark::State& s)   { idleTicks (s, Fill::sequencedLayers); }

    /** Forwards to the editor, timing the span the job holds the message thread for. */
    struct TimedHooks : MStructuralEditorHooks
    {
        explicit TimedHooks (MStructuralEditorHooks& e) : editor (e) {}
        void jobQueued() override     { editor.jobQueued(); }
        void clearPanels() override   { start = Clock::now(); editor.clearPanels(); }
        void rebuildPanels() override
        {
            editor.rebuildPanels();
            held += std::chrono::duration<double> (Clock::now() - start).count();
        }

        MStructuralEditorHooks& editor;
        Clock::time_point start;
        double held = 0.0;
    };

    void BM_Rebuild_SixteenLayersOf128Steps (benchmark::State& state)
    {
        EditorRig rig (Fill::sequencedLayers);
        TimedHooks hooks (*rig.editor);
        MEditorModel (*rig.processor).setEditorHooks (&hooks);

        for (auto _ : state)
            rig.processor->queueProcessingJob (ProcessingJob::refresh);

        MEditorModel (*rig.processor).setEditorHooks (rig.editor.get());
        state.counters["lockHeldMs"] = state.iterations() > 0 ? 1000.0 * hooks.held / (double) state.iterations() : 0.0;
        state.counters["knobs"] = rig.countKnobs (*rig.editor);
    }
}

BENCHMARK (BM_Frame_SixteenStaticLayers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Frame_SixteenSequencedLayers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Reference_FrameOfAnEmptyZone)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleTick_SixteenStaticLayers)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_IdleTick_SixteenSequencedLayers)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_Rebuild_SixteenLayersOf128Steps)->Unit (benchmark::kMillisecond)->Iterations (5);

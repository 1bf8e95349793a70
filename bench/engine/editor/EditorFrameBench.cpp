// The engine side of the remote editor at the real editor size (1220 x 740): one editor tick (what changed
// painted into the frame, the whole window once a second) plus one frame request (rows compared and the
// changed ones encoded), with the bytes each frame puts on the image pipe. The editor timer ticks every 25 ms, so "cpuAt25ms" is the
// share of one core an open editor costs at that pace. References in the same run: copying the whole frame,
// and the row comparison byte by byte.
#include "engine/app/FrameDiff.h"
#include "engine/app/MPluginWindow.h"
#include "engine/app/MThreadED.h"
#include "engine/app/RemoteEditorHost.h"
#include "tests/support/SilentAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace
{
    constexpr int editorWidth = 1220, editorHeight = 740;

    /** A knob as the editor draws one: an arc over a filled circle, and its value as text. */
    struct Knob : juce::Component
    {
        float value = 0.3f;

        void paint (juce::Graphics& g) override
        {
            auto r = getLocalBounds().toFloat().reduced (2.0f);
            g.setColour (juce::Colours::darkgrey);
            g.fillEllipse (r);
            juce::Path arc;
            arc.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() / 2, r.getHeight() / 2, 0.0f,
                               -2.4f, -2.4f + 4.8f * value, true);
            g.setColour (juce::Colours::orange);
            g.strokePath (arc, juce::PathStrokeType (3.0f));
            g.setColour (juce::Colours::white);
            g.setFont (11.0f);
            g.drawText (juce::String (value, 2), getLocalBounds(), juce::Justification::centred);
        }
    };

    /** The skin as one picture (the editor draws its background pieces as images), 96 knobs over it. */
    struct BenchEditor : juce::AudioProcessorEditor
    {
        juce::Image skin { juce::Image::ARGB, editorWidth, editorHeight, true };
        juce::OwnedArray<Knob> knobs;

        explicit BenchEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
        {
            {
                juce::Graphics g (skin);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff20242c), 0, 0, juce::Colour (0xff505a6a),
                                                         0, (float) editorHeight, false));
                g.fillAll();
                g.setColour (juce::Colours::white.withAlpha (0.1f));
                for (int y = 0; y < editorHeight; y += 37)
                    g.drawHorizontalLine (y, 0.0f, (float) editorWidth);
            }

            for (int i = 0; i < 96; ++i)
            {
                auto* k = knobs.add (new Knob());
                k->setBounds (20 + (i % 16) * 74, 40 + (i / 16) * 110, 56, 56);
                addAndMakeVisible (k);
            }
            setSize (editorWidth, editorHeight);
        }

        void paint (juce::Graphics& g) override   { g.drawImageAt (skin, 0, 0); }
    };

    struct BenchProcessor : SilentAudioProcessor
    {
        juce::AudioProcessorEditor* createEditor() override   { return new BenchEditor (*this); }
        bool hasEditor() const override   { return true; }
    };

    enum class Change { none, oneKnob, whole };

    void runTicks (benchmark::State& state, Change change, bool cached)
    {
        RemoteEditorHost host;
        juce::uint32 now = 0;   // 25 ms of time per tick: the host's whole frames come as often as they would
        host.clock = [&now] { return now; };
        BenchProcessor processor;
        MPluginWindow window (processor, host, {});
        auto& editor = *static_cast<BenchEditor*> (processor.getActiveEditor());
        EngineChannel unusedPipe;
        MThreadED server (unusedPipe, host);
        std::vector<uint8_t> reply;
        reply.reserve ((size_t) window.getWidth() * (size_t) window.getHeight() * 4 + 65536);

        host.setCachedPainting (cached);
        host.replayInput();
        server.buildReply (reply);   // the first frame goes whole; the ticks measured come after it

        size_t bytes = 0;
        int64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            now += 25;
            if (change == Change::oneKnob)
            {
                auto* knob = editor.knobs[(int) (frames % 96)];
                knob->value = knob->value > 0.9f ? 0.1f : knob->value + 0.05f;
                knob->repaint();
            }
            else if (change == Change::whole)
            {
                server.forgetPreviousFrame();
            }

            host.replayInput();
            server.buildReply (reply);
            bytes += reply.size();
            ++frames;
            benchmark::DoNotOptimize (reply.data());
        }

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.counters["bytesPerFrame"] = (double) bytes / (double) juce::jmax ((int64_t) 1, frames);
        state.counters["cpuAt25ms"] = frames > 0 ? elapsed.count() / (double) frames / 0.025 : 0.0;
    }

    void BM_EditorTick_Idle (benchmark::State& s)          { runTicks (s, Change::none, false); }
    void BM_EditorTick_IdleCached (benchmark::State& s)    { runTicks (s, Change::none, true); }
    void BM_EditorTick_OneKnobMoved (benchmark::State& s)  { runTicks (s, Change::oneKnob, false); }
    void BM_EditorTick_WholeFrame (benchmark::State& s)    { runTicks (s, Change::whole, false); }

    /** Reference: every byte of a frame copied, as a shell without the row comparison would need. */
    void BM_Reference_CopyWholeFrame (benchmark::State& state)
    {
        std::vector<uint8_t> a ((size_t) editorWidth * editorHeight * 4, 1), b (a.size());
        for (auto _ : state)
        {
            std::memcpy (b.data(), a.data(), a.size());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) a.size());
    }

    /** Comparing unchanged rows (the common case: every byte is read) 16 bytes at a time and byte by byte. */
    void compareRows (benchmark::State& state, bool vector)
    {
        std::vector<uint8_t> a ((size_t) editorWidth * 4 * editorHeight, 7), b = a;
        const size_t rowBytes = (size_t) editorWidth * 4;
        for (auto _ : state)
        {
            int changed = 0;
            for (int y = 0; y < editorHeight; ++y)
            {
                const auto* ra = a.data() + (size_t) y * rowBytes;
                const auto* rb = b.data() + (size_t) y * rowBytes;
                changed += vector ? FrameDiff::rowDiffers (ra, rb, rowBytes) : FrameDiff::rowDiffersReference (ra, rb, rowBytes);
            }
            benchmark::DoNotOptimize (changed);
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) a.size());
    }

    void BM_RowCompare_16Bytes (benchmark::State& s)             { compareRows (s, true); }
    void BM_Reference_RowCompareByteByByte (benchmark::State& s) { compareRows (s, false); }
}

BENCHMARK (BM_EditorTick_Idle)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTick_IdleCached)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTick_OneKnobMoved)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTick_WholeFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Reference_CopyWholeFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RowCompare_16Bytes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Reference_RowCompareByteByByte)->Unit (benchmark::kMillisecond);

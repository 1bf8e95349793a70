// Cost of the bridge's oversampling per host sample of a stereo block, at factors 2, 4, 8 and 12, beside the
// same stand-in plug-in called on the block directly (factor 1) in the same run. The stand-in applies a gain,
// so what is measured is the stretch, the filters and the take-back.
#include "bridge/oversampling/BlockOversampler.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr int channels = 2;
    constexpr double sampleRate = 44100.0;

    void applyGain (juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
    {
        audio.applyGain (0.5f);
    }

    /** A sine block, copied in before every call as the stream thread reads one from the pipe. */
    juce::AudioBuffer<float> sourceBlock (int blockSamples)
    {
        juce::AudioBuffer<float> source (channels, blockSamples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSamples; ++i)
                source.setSample (c, i, 0.5f * (float) std::sin (0.05 * (double) (i + 7 * c)));
        return source;
    }

    void reportPerSample (benchmark::State& state, int blockSamples)
    {
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSamples);
        state.counters["per_sample"] = benchmark::Counter (
            (double) blockSamples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    void directCall (benchmark::State& state)
    {
        const int blockSamples = (int) state.range (0);
        const auto source = sourceBlock (blockSamples);
        juce::AudioBuffer<float> block (channels, blockSamples);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            applyGain (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        reportPerSample (state, blockSamples);
    }

    void oversampled (benchmark::State& state)
    {
        const int blockSamples = (int) state.range (0);
        const double factor = (double) state.range (1);
        BlockOversampler oversampler;
        const BlockOversampler::PluginCall plugin = applyGain;
        const auto source = sourceBlock (blockSamples);
        juce::AudioBuffer<float> block (channels, blockSamples);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            oversampler.process (block, channels, midi, factor, sampleRate, channels, plugin);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        reportPerSample (state, blockSamples);
    }
}

BENCHMARK (directCall)->ArgName ("block")->Arg (128)->Arg (512);
BENCHMARK (oversampled)->ArgNames ({ "block", "factor" })->ArgsProduct ({ { 128, 512 }, { 2, 4, 8, 12 } });

BENCHMARK_MAIN();

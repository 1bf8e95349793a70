// Per-block cost of an effect slot: the hosted plug-in alone (JUCE's VST2 hosting of "Reverb DX Light"), the
// whole slot (dry copy, plug-in, mix), and the dry copy and mix alone, for 64-, 512- and 4096-sample blocks.
#include "engine/effects/MEffectMix.h"
#include "engine/effects/MEffectVST.h"

#include <benchmark/benchmark.h>

namespace
{
    // Gives back an instance already prepared for 48 kHz and this block size, or null when the
    // file holds no plug-in or creating it fails; callers must test for null before processing.
    std::unique_ptr<juce::AudioPluginInstance> loadDxLight (int blockSize)
    {
        juce::VSTPluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, MIRVO_DX_LIGHT_PATH);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 48000.0, blockSize, error);
        // JUCE wants prepareToPlay before the first processBlock, with the largest block that will
        // follow; doing it here also keeps it out of the timed loops.
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, blockSize);
        return instance;
    }

    // The fixed seed gives the same stereo noise on each call with the same size. nextFloat lies
    // in 0 to 1 (1 excluded), so samples run from -0.5 to just under 0.5.
    juce::AudioBuffer<float> noise (int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    void pluginAlone (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        auto instance = loadDxLight (blockSize);
        if (instance == nullptr)
            return state.SkipWithError ("Reverb DX Light did not load");
        auto buffer = noise (blockSize);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            // Works in place: the noise is the input of the first pass only, and later passes
            // process the output of the one before.
            instance->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        // Counts sample frames, not channel samples: a stereo block of 512 adds 512 items, not
        // 1024.
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void wholeSlot (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        MEffectVST slot (nullptr, nullptr);
        slot.instance = loadDxLight (blockSize);
        if (slot.instance == nullptr)
            return state.SkipWithError ("Reverb DX Light did not load");
        // Sized before the loop, so this call is not part of the measured time.
        MEffectMix::reserve (slot.dryBuffer, blockSize);
        // The same 0.3 that dryCopyAndMix passes to mix, so the two results can be set side by
        // side.
        slot.dryMix = 0.3f;
        auto buffer = noise (blockSize);
        for (auto _ : state)
        {
            slot.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void dryCopyAndMix (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        juce::AudioBuffer<float> dry (2, blockSize);
        auto buffer = noise (blockSize);
        for (auto _ : state)
        {
            // The copy has to come first, as a new AudioBuffer's samples are not initialised and
            // mix takes dry as input.
            MEffectMix::copyStereo (buffer, dry);
            MEffectMix::mix (buffer, dry, 0.3f);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (pluginAlone)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (wholeSlot)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (dryCopyAndMix)->Arg (64)->Arg (512)->Arg (4096);

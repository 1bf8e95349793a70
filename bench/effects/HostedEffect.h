// One VST2 effect library loaded through JUCE's VST2 hosting, prepared for stereo blocks, so our effects and
// an outside peer are measured the same way in one run: each block's time includes the hosting layer.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace benchsupport
{
class HostedEffect
{
public:
    HostedEffect (const std::string& path, double sampleRate, int blockSize) : buffer (2, blockSize)
    {
        juce::VSTPluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, path);
        if (found.isEmpty())
            return;
        juce::String error;
        instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            return;
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    ~HostedEffect()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    bool loaded() const noexcept { return instance != nullptr; }
    juce::AudioPluginInstance& plugin() { return *instance; }

    // Copies the input into the block buffer and processes it in place; returns the processing time in seconds.
    double process (const float* left, const float* right)
    {
        const int n = buffer.getNumSamples();
        buffer.copyFrom (0, 0, left, n);
        buffer.copyFrom (1, 0, right, n);
        const auto start = std::chrono::steady_clock::now();
        instance->processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double> (end - start).count();
    }

    const juce::AudioBuffer<float>& output() const noexcept { return buffer; }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// Runs ours and the peer on the same input block in alternation; the benchmark's time is ours, and the
// counters give both costs per stereo sample and their ratio.
inline void measureAgainstPeer (benchmark::State& state, HostedEffect& ours, HostedEffect& peer,
                                const float* left, const float* right, int frames)
{
    double oursSeconds = 0.0, peerSeconds = 0.0;
    for (auto _ : state)
    {
        const double t = ours.process (left, right);
        peerSeconds += peer.process (left, right);
        oursSeconds += t;
        state.SetIterationTime (t);
    }
    const double samples = (double) state.iterations() * frames;
    state.counters["ours_ns"] = oursSeconds / samples * 1e9;
    state.counters["peer_ns"] = peerSeconds / samples * 1e9;
    state.counters["ratio"] = oursSeconds / peerSeconds;
}

// A benchmark program's main when it hosts plug-ins: JUCE's hosting wants a message manager.
inline int runWithJuce (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace benchsupport

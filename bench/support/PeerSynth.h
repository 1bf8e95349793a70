// PeerSynth: the peer synthesizer plug-in the shell benchmarks measure beside it, loaded as a host does.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace PeerSynth
{
    /** MIRVO_BENCH_PEER names one; else Debian's amsynth (VST2) where it is installed; empty when none. */
    inline juce::String path()
    {
        const auto named = juce::SystemStats::getEnvironmentVariable ("MIRVO_BENCH_PEER", {});
        if (named.isNotEmpty())
            return named;
        for (auto candidate : { "/usr/lib/vst/amsynth_vst.so", "/usr/lib/x86_64-linux-gnu/vst/amsynth_vst.so" })
            if (juce::File (candidate).existsAsFile())
                return candidate;
        return {};
    }

    /** The peer, stereo out and prepared; null (and why in error) when there is none. */
    inline std::unique_ptr<juce::AudioPluginInstance> load (double rate, int blockSize, juce::String& error)
    {
        juce::VSTPluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        const auto file = path();
        if (file.isNotEmpty())
            format.findAllTypesForFile (found, file);
        if (found.isEmpty())
        {
            error = "no peer plug-in (install amsynth or set MIRVO_BENCH_PEER)";
            return nullptr;
        }
        auto instance = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setPlayConfigDetails (0, 2, rate, blockSize);
            instance->prepareToPlay (rate, blockSize);
        }
        return instance;
    }
}

// ShellHost: loads the built shell the way a host does; the tests and the round-trip benchmark share it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** Loads the built shell the way a host does, through the framework's VST3 or VST2 hosting. */
class ShellHost
{
public:
    enum class Format { vst3, vst2 };

    static std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize,
                                                            juce::String& error)
    {
        juce::AudioPluginFormatManager manager;
        juce::String path;

        if (format == Format::vst3)
        {
            manager.addFormat (new juce::VST3PluginFormat());
            // The bundle around the module file.
            path = juce::File (MIRVO_SHELL_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName();
        }
        else
        {
            manager.addFormat (new juce::VSTPluginFormat());
            path = MIRVO_SHELL_VST2_PATH;
        }

        juce::OwnedArray<juce::PluginDescription> types;
        manager.getFormat (0)->findAllTypesForFile (types, path);
        if (types.isEmpty())
        {
            error = "no plug-in found in " + path;
            return nullptr;
        }

        auto instance = manager.createPluginInstance (*types[0], sampleRate, blockSize, error);
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    /** One block of a constant input level through the plug-in; returns its output. */
    static juce::AudioBuffer<float> process (juce::AudioPluginInstance& p, int numSamples, float input,
                                             juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, numSamples);
        p.processBlock (buffer, midi);
        return buffer;
    }

    /** True when every sample of the buffer is within 1e-6 of the value. */
    static bool allEqual (const juce::AudioBuffer<float>& b, float value)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (std::abs (b.getSample (c, i) - value) > 1.0e-6f)
                    return false;
        return true;
    }
};

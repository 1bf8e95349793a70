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
        const auto type = describe (format, manager);
        if (type == nullptr)
        {
            error = "no plug-in found in " + path (format);
            return nullptr;
        }

        auto instance = manager.createPluginInstance (*type, sampleRate, blockSize, error);
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    /** The built shell's file (the VST3 bundle around its module file). */
    static juce::String path (Format format)
    {
        return format == Format::vst3
                 ? juce::File (MIRVO_SHELL_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName()
                 : juce::String (MIRVO_SHELL_VST2_PATH);
    }

    /** What a host's scan records of the shell (channel counts included), with the format added to the
        manager; null when the file holds no plug-in. */
    static std::unique_ptr<juce::PluginDescription> describe (Format format, juce::AudioPluginFormatManager& manager)
    {
        if (format == Format::vst3)
            manager.addFormat (new juce::VST3PluginFormat());
        else
            manager.addFormat (new juce::VSTPluginFormat());

        juce::OwnedArray<juce::PluginDescription> types;
        manager.getFormat (manager.getNumFormats() - 1)->findAllTypesForFile (types, path (format));
        if (types.isEmpty())
            return nullptr;
        return std::make_unique<juce::PluginDescription> (*types[0]);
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

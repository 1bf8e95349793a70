// JUCE's VST2 hosting (built with AddressSanitizer) loading our effect libraries. It guards the
// compatibility headers: with FST's open-ended speaker-arrangement record JUCE writes past its own
// allocation in every prepareToPlay, which this program reports as a heap overflow.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (const char* path, juce::PluginDescription& description)
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    if (found.size() != 1)
        return nullptr;
    description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 44100.0, 4, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (JuceVstHosting, LoadsPreparesAndRunsTheLimiter)
{
    juce::PluginDescription description;
    auto limiter = load (MIRVO_LIMITER_PATH, description);
    ASSERT_NE (limiter, nullptr);
    EXPECT_EQ (description.descriptiveName, "PressaLite 64bit");
    EXPECT_EQ (description.manufacturerName, "Limiter Lab");
    EXPECT_EQ (description.uniqueId, ('P' << 24) | ('r' << 16) | ('S' << 8) | 'L');
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.category, "Unknown"); // the interface's default category
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (limiter->hasEditor());

    const auto& parameters = limiter->getParameters();
    ASSERT_EQ (parameters.size(), 3);
    EXPECT_EQ (parameters[0]->getName (64), "Thresh");
    EXPECT_EQ (parameters[1]->getName (64), "Output");
    EXPECT_EQ (parameters[2]->getName (64), "Fader Link");
    EXPECT_EQ (parameters[0]->getLabel(), "dB");
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "0.0");
    EXPECT_EQ (parameters[2]->getCurrentValueAsText(), "OFF");
    EXPECT_FLOAT_EQ (parameters[1]->getValue(), 1.0f);

    // As the engine does: the host's rate and blocks of 4 samples.
    limiter->setPlayConfigDetails (2, 2, 48000.0, 4);
    limiter->prepareToPlay (48000.0, 4);
    EXPECT_EQ (limiter->getLatencySamples(), 60); // the initial delay at 48 kHz

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 4);
    std::vector<float> out;
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        if (block == 0)
        {
            buffer.setSample (0, 0, 0.5f);
            buffer.setSample (1, 0, 0.5f);
        }
        limiter->processBlock (buffer, midi);
        for (int i = 0; i < 4; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (i == 60)
            EXPECT_NEAR (out[i], 0.5f * 31.90625f / 32.0f, 1e-3f);
        else
            EXPECT_EQ (out[i], 0.0f) << i;
    }

    // A second prepare (rate change) builds the arrangements again.
    limiter->releaseResources();
    limiter->prepareToPlay (96000.0, 4);
    EXPECT_EQ (limiter->getLatencySamples(), 120);
    limiter->releaseResources();
}

TEST (JuceVstHosting, ParameterChangesFromJuceReachThePlugin)
{
    juce::PluginDescription description;
    auto limiter = load (MIRVO_LIMITER_PATH, description);
    ASSERT_NE (limiter, nullptr);
    auto* output = limiter->getParameters()[1];
    output->setValue (0.0f);
    EXPECT_EQ (output->getCurrentValueAsText(), "-30.0");
    output->setValue (5.0f); // JUCE passes it on; the plug-in keeps to 0..1
    EXPECT_FLOAT_EQ (output->getValue(), 1.0f);
}

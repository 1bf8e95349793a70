// EffectFolderFixture: a test fixture with a copy of the build's data folder and its effects.
#pragma once

#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/effects/MEffectVST.h"
#include "engine/effects/MEffectVSTdual.h"
#include "TempFolder.h"
#include "TestRegistryAndMessages.h"

#include <gtest/gtest.h>

/** A copy of the build's data folder (the generated content with the built reverbs and limiter in their
    places), registered in a registry stand-in of its own and opened as the engine opens it, with helpers to
    make slots and wait for the messages they show. */
class EffectFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** The plug-in menu's description of that name (a failed expectation when there is none). */
    mirvo::PluginDescription described (const juce::String& name) const;

    /** Scans a VST2 file, adds it to the known-plug-in list and rebuilds the menu; the menu's description. */
    mirvo::PluginDescription addToList (const juce::String& path);

    std::unique_ptr<MEffectVST> hostedSlot (const juce::String& identifier);
    std::unique_ptr<MEffectVSTdual> dualSlot();
    /** One unprepared slot of each kind: "Aero Hall Echo" hosted, and the built-in dual reverb. */
    std::vector<std::unique_ptr<MEffectsDetails>> slotOfEachKind();

    /** Delivers every message shown so far (waits for a marker posted behind them, with a generous limit). */
    void deliverMessages();

    /** A stereo test signal: a click and a decaying noise burst, different on each channel. */
    static juce::AudioBuffer<float> testSignal (int numSamples, int seed = 1);

    /** Largest difference between two buffers over their first two channels. */
    static float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    juce::File root, data;
    juce::StringArray messages;   // "title|text" of every message shown
    std::unique_ptr<MirvoDataFiles> files;

private:
    TempFolder temp;
    std::unique_ptr<TestRegistryAndMessages> environment;
};

// The built VST3 and VST2 with the real engine program from the stage folder: the handshake, blocks of every
// size coming back, and what a host sees after the link (names, values, programs, latency, channels).
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <gtest/gtest.h>

TEST (ShellWithRealEngine, Vst3LinksAndReturnsEveryBlockSize)
{
    ShellTestSetup setup ({ juce::File(), false, true });
    const juce::File engine (MIRVO_REAL_ENGINE_PATH);
    RealEngineStage::mirrorStageOf (engine, setup.data);

    juce::String error;
    auto shell = ShellHost::load (ShellHost::Format::vst3, 48000.0, 4096, error);
    ASSERT_NE (shell, nullptr) << error;

    // The engine has read its hand-off file and the link's pipes exist.
    auto linkIdentifiers = [&]
    {
        juce::StringArray ids;
        for (auto& f : (setup.temp / "pipes").findChildFiles (juce::File::findFiles, false, "*MM_in"))
            ids.add (f.getFileName().upToFirstOccurrenceOf ("MM_in", false, false));
        return ids;
    };

    ASSERT_TRUE (setup.waitForHandOff());
    ShellTestSetup::pump (300);
    const auto linked = linkIdentifiers();
    ASSERT_EQ (linked.size(), 1);

    // Every block size comes back (the processor is silent), and no block fails the link: a failure would
    // make the shell restart the engine under a new identifier.
    for (int i = 0; i < 3; ++i)
        for (int n : { 32, 64, 128, 512, 4096 })
            EXPECT_TRUE (ShellHost::allEqual (ShellHost::process (*shell, n, 0.2f), 0.0f)) << n;

    ShellTestSetup::pump (500);
    EXPECT_EQ (linkIdentifiers(), linked);

    // The state request is answered in the link's format: a reply the shell could not read would make it
    // restart the engine under a new identifier.
    juce::MemoryBlock state;
    shell->getStateInformation (state);
    EXPECT_FALSE (ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, 64, 0.2f); return linkIdentifiers() != linked; }, 2000));
    shell->releaseResources();
}

namespace
{
    class ShellWithRealEngineSeenByAHost : public ::testing::TestWithParam<ShellHost::Format> {};
}

TEST_P (ShellWithRealEngineSeenByAHost, NamesValuesProgramsLatencyAndChannelsAreTheEngines)
{
    ShellTestSetup setup ({ juce::File(), false, true });
    const juce::File engine (MIRVO_REAL_ENGINE_PATH);
    RealEngineStage::mirrorStageOf (engine, setup.data);

    juce::String error;
    auto shell = ShellHost::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (shell, nullptr) << error;

    juce::AudioPluginFormatManager manager;
    const auto type = ShellHost::describe (GetParam(), manager);
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->numInputChannels, 2);
    EXPECT_EQ (type->numOutputChannels, 2);
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return shell->getLatencySamples() == 60; }, 5000)) << shell->getLatencySamples();

    // What a host holds once the engine has linked and the shell has told it: zone 1's "M.Volume" at the
    // first program's 0.6, and the programs' names.
    auto* volume = shell->getParameters()[0];
    const bool seen = ShellTestSetup::waitFor ([&] {
        ShellHost::process (*shell, 512, 0.0f);
        return volume->getName (64).contains ("M.Volume") && std::abs (volume->getValue() - 0.6f) < 1.0e-6f
            && shell->getProgramName (0).isNotEmpty();
    }, 60000);
    EXPECT_TRUE (seen) << volume->getName (64) << " " << volume->getValue() << " '" << shell->getProgramName (0) << "'";

    // A program read back at once is the one set, whenever the engine's job applies it (a VST2 host asks
    // the shell; a VST3 host answers from its own program parameter).
    for (int program : { 3, 1, 4, 0, 2 })
    {
        shell->setCurrentProgram (program);
        if (GetParam() == ShellHost::Format::vst2)
            EXPECT_EQ (shell->getCurrentProgram(), program);
        ShellHost::process (*shell, 512, 0.0f);
    }
    shell->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, ShellWithRealEngineSeenByAHost,
                          ::testing::Values (ShellHost::Format::vst3, ShellHost::Format::vst2),
                          [] (const auto& info) { return info.param == ShellHost::Format::vst3 ? "VST3" : "VST2"; });

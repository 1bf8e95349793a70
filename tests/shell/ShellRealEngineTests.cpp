// The built VST3 with the real engine program from the stage folder (its processor makes no sound yet):
// the handshake, parameter names from the engine, and blocks of every size coming back silent.
#include "RealEngineStage.h"
#include "ShellHost.h"
#include "ShellTestSetup.h"

#include <gtest/gtest.h>

TEST (ShellWithRealEngine, Vst3LinksAndReturnsEveryBlockSize)
{
    ShellTestSetup setup ({ juce::File(), false, true });
    const juce::File engine (MIRVO_REAL_ENGINE_PATH);
    RealEngineStage::mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory(),
                 setup.data, engine);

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

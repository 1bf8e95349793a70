// The proxy instance with the real bridge program hosting real plug-ins: one of the project's VST2
// reverbs, and the test VST3 whose output is the rate it was prepared with (which shows the oversampling
// factor). The bridge is a copy in a data folder of the test's own.
#include "plugins/proxy/PipedPluginFormat.h"
#include "plugins/proxy/PipedPluginInstance.h"
#include "tests/bridge/app/BridgeTestPlugins.h"
#include "platform/MUserMessages.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    class PipedRealBridgeTest : public ::testing::Test
    {
    protected:
        PipedRealBridgeTest()
        {
            const auto folder = dataFolder.getChildFile ("Bridge");
            folder.createDirectory();
            const auto bridge = folder.getChildFile ("MirvoEngineBridge64_na");
            EXPECT_TRUE (juce::File (MIRVO_BRIDGE_PATH).copyFileTo (bridge));
            bridge.setExecutePermission (true);
            MUserMessages::setPresenter ([this] (const juce::String& t, const juce::String& m, MUserMessages::Icon)
            {
                messages.add (t + "|" + m);
            });
        }

        ~PipedRealBridgeTest() override   { MUserMessages::setPresenter ({}); }

        std::unique_ptr<PipedPluginInstance> create (const juce::String& path, int uid)
        {
            PipedPluginFormat format ("Piped", {}, dataFolder.getFullPathName() + "/", false, false, nullptr);
            juce::PluginDescription d;
            d.fileOrIdentifier = path + ".64bits";
            d.uniqueId = uid;
            auto instance = format.createInstanceFromDescription (d, 44100.0, 512);
            return std::unique_ptr<PipedPluginInstance> (dynamic_cast<PipedPluginInstance*> (instance.release()));
        }

        /** Runs blocks of silence until the probe says it runs at rate (the bridge reloads on its timer). */
        static bool probeReaches (PipedPluginInstance& p, double rate)
        {
            juce::MidiBuffer none;
            return waitFor ([&]
            {
                juce::AudioBuffer<float> b (2, 512);
                b.clear();
                p.processBlock (b, none);
                return std::abs (b.getSample (1, 511) - BridgeTestPlugins::probeLevel (rate)) < 1e-5f;
            }, 60000);
        }

        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        juce::File dataFolder { temp / "data" };
        juce::StringArray messages;
    };
}

TEST_F (PipedRealBridgeTest, AVst2ReverbProcessesAndKeepsItsState)
{
    auto p = create (BridgeTestPlugins::reverbPath(), BridgeTestPlugins::reverbUid);
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->isBridgeRunning()) << messages.joinIntoString ("\n").toStdString();
    ASSERT_GT (p->getNumParameters(), 0);
    ASSERT_LT (p->getNumParameters(), 9999);
    EXPECT_TRUE (p->getParameterName (0).isNotEmpty());

    p->prepareToPlay (48000.0, 256);
    p->setParameter (0, 0.25f);
    EXPECT_GT (BridgeTestPlugins::impulseTail (*p), 0.0f);
    EXPECT_NEAR (p->getParameter (0), 0.25f, 1e-6f);
    EXPECT_TRUE (p->getParameterText (0).isNotEmpty());

    juce::MemoryBlock state;
    p->getStateInformation (state);
    ASSERT_GT (state.getSize(), 3u);
    EXPECT_EQ (juce::String ((const char*) state.getData(), 3), "ZIP");

    auto fresh = create (BridgeTestPlugins::reverbPath(), BridgeTestPlugins::reverbUid);
    ASSERT_TRUE (fresh->isBridgeRunning());
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (fresh->getParameter (0), 0.25f, 1e-6f);
}

TEST_F (PipedRealBridgeTest, OversamplingAndARelaunchAfterAKill)
{
    const int uid = BridgeTestPlugins::probeUid();
    ASSERT_NE (uid, 0);
    auto p = create (BridgeTestPlugins::probePath(), uid);
    ASSERT_TRUE (p->isBridgeRunning()) << messages.joinIntoString ("\n").toStdString();
    ASSERT_TRUE (probeReaches (*p, 44100.0));

    // The factor goes to the bridge, which reloads the plug-in at four times the rate.
    p->setParameter (PipedPluginInstance::setOversampling, 4.0f);
    ASSERT_TRUE (probeReaches (*p, 4 * 44100.0));

    p->setParameter (0, 0.8f);
    juce::AudioBuffer<float> b (2, 64);
    juce::MidiBuffer none;
    p->processBlock (b, none);
    juce::MemoryBlock state;
    p->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Killed: the crash shows once, and a relaunch gets the cached state back (factor included).
    ::kill (p->getBridgePid(), SIGKILL);
    ASSERT_TRUE (waitFor ([&] { return p->getParameter (PipedPluginInstance::hasCrashed) == 1.0f; }));
    p->getParameter (PipedPluginInstance::relaunch);
    ASSERT_TRUE (p->isBridgeRunning());
    EXPECT_NEAR (p->getParameter (0), 0.8f, 1e-6f);
    EXPECT_TRUE (probeReaches (*p, 4 * 44100.0));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

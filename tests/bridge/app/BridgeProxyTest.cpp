// The engine's proxy format with the real bridge program: relaunch after a crash, and the oversampling
// pseudo-parameter.
#include "BridgeTestPlugins.h"
#include "MUserMessages.h"
#include "PipedPluginFormat.h"
#include "PipedPluginInstance.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "WaitFor.h"

#include <gtest/gtest.h>
#include <csignal>

using namespace BridgeTestPlugins;

namespace
{
    class BridgeProxyTest : public ::testing::Test
    {
    protected:
        BridgeProxyTest()
        {
            const auto bridge = dataFolder.getChildFile ("Bridge/MirvoEngineBridge64_na");
            bridge.getParentDirectory().createDirectory();
            EXPECT_TRUE (juce::File (MIRVO_BRIDGE_PATH).copyFileTo (bridge));
            bridge.setExecutePermission (true);
        }

        std::unique_ptr<PipedPluginInstance> create (const juce::String& path, int uid, bool autoRestart)
        {
            PipedPluginFormat format ("Piped", {}, dataFolder.getFullPathName() + "/", false, autoRestart, nullptr);
            juce::PluginDescription d;
            d.fileOrIdentifier = path + ".64bits";
            d.uniqueId = d.deprecatedUid = uid;
            juce::String error;
            auto instance = format.createInstanceFromDescription (d, 44100.0, 512, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return std::unique_ptr<PipedPluginInstance> (dynamic_cast<PipedPluginInstance*> (instance.release()));
        }

        static void kill (PipedPluginInstance& p)
        {
            ASSERT_GT (p.getBridgePid(), 0);
            ::kill (p.getBridgePid(), SIGKILL);
            ASSERT_TRUE (waitFor ([&] { return ! p.isBridgeRunning(); }));
        }

        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        juce::File dataFolder { temp / "data" };
        juce::MidiBuffer noMidi;
    };
}

TEST_F (BridgeProxyTest, AKilledBridgeIsReportedOrRelaunchedWithTheNewestState)
{
    auto crashed = create (reverbPath(), reverbUid, false);
    ASSERT_NE (crashed, nullptr);
    EXPECT_GT (crashed->getNumParameters(), 0);
    kill (*crashed);
    EXPECT_TRUE (waitFor ([&] { return crashed->getParameter (PipedPluginInstance::hasCrashed) == 1.0f; }));
    EXPECT_EQ (crashed->getParameter (PipedPluginInstance::hasCrashed), 0.0f) << "read once";

    auto relaunched = create (reverbPath(), reverbUid, true);
    ASSERT_NE (relaunched, nullptr);
    relaunched->setParameter (0, 0.25f);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    relaunched->processBlock (buffer, noMidi);
    juce::MemoryBlock state;
    relaunched->getStateInformation (state);
    EXPECT_NEAR (relaunched->getParameter (0), 0.25f, 1e-4);

    const auto firstPid = relaunched->getBridgePid();
    kill (*relaunched);
    ASSERT_TRUE (waitFor ([&] { return relaunched->getParameter (PipedPluginInstance::wasRestarted) == 1.0f; }));
    EXPECT_NE (relaunched->getBridgePid(), firstPid);
    EXPECT_NEAR (relaunched->getParameter (0), 0.25f, 1e-4) << "the cached state went to the new bridge";
}

TEST_F (BridgeProxyTest, OversamplingPseudoParameterRaisesThePlugInsRate)
{
    auto p = create (probePath(), probeUid(), false);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (44100.0, 1024);
    p->setParameter (PipedPluginInstance::setOversampling, 4.0f);

    juce::AudioBuffer<float> buffer (2, 1024);
    EXPECT_TRUE (waitFor ([&]
    {
        buffer.clear();
        p->processBlock (buffer, noMidi);
        return std::abs (buffer.getSample (1, 1023) - probeLevel (44100.0 * 4)) < 1e-5f;
    }, 30000));
}

// The engine's proxy format with the real bridge program: the automatic relaunch after a crash.
#include "BridgeTestPlugins.h"
#include "platform/MUserMessages.h"
#include "plugins/proxy/PipedPluginFormat.h"
#include "plugins/proxy/PipedPluginInstance.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <csignal>

using namespace BridgeTestPlugins;

namespace
{
    // Gives each test its own temporary pipe and data folders and a copy of the bridge executable,
    // so runs do not meet in shared paths.
    class BridgeProxyTest : public ::testing::Test
    {
    protected:
        // Puts the executable under the same data folder that create() hands to the format. The
        // check is an EXPECT because the ASSERT macros return and cannot be used in a constructor.
        BridgeProxyTest()
        {
            const auto bridge = dataFolder.getChildFile ("Bridge/MirvoEngineBridge64_na");
            bridge.getParentDirectory().createDirectory();
            EXPECT_TRUE (juce::File (MIRVO_BRIDGE_PATH).copyFileTo (bridge));
            bridge.setExecutePermission (true);
        }

        // The format lives only for this call, so the instance is used after its format is gone.
        // The result is null when creation fails or gives another type; callers check it first.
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

        // Must stay the first member: pipeDir and dataFolder take their paths from it.
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        juce::File dataFolder { temp / "data" };
        juce::MidiBuffer noMidi;
    };
}

TEST_F (BridgeProxyTest, AKilledBridgeIsRelaunchedWithTheNewestState)
{
    auto p = create (reverbPath(), reverbUid, true);
    ASSERT_NE (p, nullptr);
    // The change, the block and the state request all precede the kill, so 0.25 is what the
    // relaunched bridge must bring back.
    p->setParameter (0, 0.25f);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    p->processBlock (buffer, noMidi);
    juce::MemoryBlock state;
    p->getStateInformation (state);
    EXPECT_NEAR (p->getParameter (0), 0.25f, 1e-4);

    const auto firstPid = p->getBridgePid();
    // Guards the kill below: a pid of 0 would signal the test's own process group, and -1 every
    // process it may signal.
    ASSERT_GT (firstPid, 0);
    ::kill (firstPid, SIGKILL);
    ASSERT_TRUE (waitFor ([&] { return p->getParameter (PipedPluginInstance::wasRestarted) == 1.0f; }));
    EXPECT_NE (p->getBridgePid(), firstPid);
    EXPECT_EQ (p->getParameter (PipedPluginInstance::hasCrashed), 0.0f);
    EXPECT_NEAR (p->getParameter (0), 0.25f, 1e-4) << "the cached state went to the new bridge";
}

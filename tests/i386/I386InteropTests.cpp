// The 32-bit programs beside the 64-bit ones: the 32-bit scanner describes the 32-bit libraries as the 64-bit
// scanner describes its own, the 32-bit engine serves a 64-bit shell over the link, the 32-bit bridge hosts a
// 32-bit reverb for the 64-bit proxy, and the 64-bit engine's scanner client takes turns with the real 32-bit
// scanner. Where the kernel cannot run i386 programs, they start through the launcher the 32-bit build found.
#include "engine/link/PrepareMessage.h"
#include "platform/MChildProcess.h"
#include "platform/MSharedPipe.h"
#include "platform/MUserMessages.h"
#include "plugins/list/MCustomScanner.h"
#include "plugins/proxy/PipedPluginFormat.h"
#include "plugins/proxy/PipedPluginInstance.h"
#include "tests/bridge/app/BridgeTestPlugins.h"
#include "tests/engine/app/TestShell.h"
#include "tests/platform/TestPattern.h"
#include "tests/scanner/ScanRun.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    const juce::File stage64 (MIRVO_STAGE_DIR);
    const juce::File stage32 (MIRVO_I386_STAGE_DIR);

    const char* const reverbNames[] = { "Aero Hall Echo", "Aero Hall Quad", "Aero Hall Lite", "Reverb DX Light" };

    juce::File reverb (int bits, const juce::String& name)
    {
        return (bits == 32 ? stage32 : stage64).getChildFile ("Shared/VST Plugins " + juce::String (bits))
                                              .getChildFile (name + ".so");
    }

    juce::File limiter (int bits)
    {
        return (bits == 32 ? stage32 : stage64).getChildFile ("Shared/Limiter/pr_win" + juce::String (bits) + ".so");
    }

    /** Copies a program into folder under name, ready to run. */
    juce::File place (const juce::File& program, const juce::File& folder, const juce::String& name)
    {
        folder.createDirectory();
        const auto target = folder.getChildFile (name);
        EXPECT_TRUE (program.copyFileTo (target)) << program.getFullPathName();
        target.setExecutePermission (true);
        return target;
    }

    struct I386Programs : ::testing::Test
    {
        TempFolder temp;
        ScopedEnv launcher { "MIRVO_I386_LAUNCHER", MIRVO_I386_LAUNCHER };
        ScopedEnv registryFile { "MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8() };
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
    };

    /** The scanner of one width in a folder of its own, run on one file. */
    juce::Array<mirvo::PluginDescription> scanWith (int bits, const juce::File& folder, const juce::File& plugin)
    {
        const auto program = bits == 32 ? place (stage32.getChildFile ("Shared/Scanner/MirvoProbeHostD32"), folder, "MirvoProbeHostD32")
                                        : place (juce::File (MIRVO_SCANNER_EXE), folder, "MirvoProbeHostD");
        EXPECT_EQ (ScanRun::run (program, plugin.getFullPathName()), 0) << plugin.getFullPathName();
        return ScanRun::results (folder);
    }
}

TEST_F (I386Programs, TheScannerDescribesThe32BitLibrariesAsThe64BitScannerDescribesItsOwn)
{
    struct Pair { juce::File file64, file32; juce::StringPairArray differences32; };
    std::vector<Pair> pairs;

    // The limiter names its width: its file name and its effect name are the only fields that differ.
    juce::StringPairArray limiterNames;
    limiterNames.set ("name", "pr_win32");
    limiterNames.set ("descriptiveName", "PressaLite");
    pairs.push_back ({ limiter (64), limiter (32), limiterNames });
    for (auto* name : reverbNames)
        pairs.push_back ({ reverb (64, name), reverb (32, name), {} });

    int n = 0;
    for (auto& pair : pairs)
    {
        SCOPED_TRACE (pair.file32.getFullPathName().toStdString());
        ASSERT_TRUE (pair.file32.existsAsFile());
        const auto found64 = scanWith (64, temp.get().getChildFile ("s64-" + juce::String (n)), pair.file64);
        const auto found32 = scanWith (32, temp.get().getChildFile ("s32-" + juce::String (n)), pair.file32);
        ++n;
        ASSERT_EQ (found64.size(), 1);
        ASSERT_EQ (found32.size(), 1);

        const auto xml64 = found64[0].createXml(), xml32 = found32[0].createXml();
        EXPECT_EQ (xml32->getNumAttributes(), xml64->getNumAttributes());

        for (int i = 0; i < xml64->getNumAttributes(); ++i)
        {
            const auto attribute = xml64->getAttributeName (i);
            // When the file was written and when it was scanned are each file's and each run's own.
            if (attribute == "fileTime" || attribute == "infoUpdateTime")
                continue;

            auto expected = xml64->getAttributeValue (i);
            if (attribute == "file")
                expected = pair.file32.getFullPathName();
            else if (pair.differences32.containsKey (attribute))
                expected = pair.differences32[attribute];

            EXPECT_EQ (xml32->getStringAttribute (attribute), expected) << attribute;
        }
    }
}

TEST_F (I386Programs, The32BitEngineServesA64BitShell)
{
    // In a product folder of its own: the engine writes and reads its hand-off file beside itself.
    const auto engine = place (stage32.getChildFile ("Mirvo TQ/Process/App/Mirvo TQ Process 32"),
                               temp / "Mirvo TQ/Process/App", "Mirvo TQ Process 32");
    TestShell shell (engine);
    ASSERT_TRUE (shell.start (48000.0));
    ASSERT_EQ (shell.handshake (120000), EngineProtocol::version);

    ASSERT_TRUE (shell.audio.send (PrepareMessage (48000.0, 512), 1000));
    for (int numSamples : { 32, 512, 4096 })
    {
        juce::AudioBuffer<float> input (2, numSamples);
        input.clear();
        const std::vector<uint8_t> midi = { 0, 0, 0, 0, 3, 0, 0x90, 60, 100 };
        BlockReply reply;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE (shell.exchangeBlock (input, numSamples, midi, reply, bytes, { { 0.5f, 3 } }, 60000)) << numSamples;
        EXPECT_EQ (reply.numSamples, numSamples);
        EXPECT_EQ (reply.midi.numBytes, 0u);
        ASSERT_TRUE (shell.sendCommand (EngineCommand::ping));
    }

    EXPECT_EQ (shell.getCurrentProgram(), 0);
    int16_t answer = -1;
    ASSERT_TRUE (shell.quit (answer));
    EXPECT_EQ (answer, 0);
    EXPECT_TRUE (shell.waitForExit (60000));
}

TEST_F (I386Programs, TheAudioPipesSharedMemoryIsOneLayoutForBothWidths)
{
    // Each width makes the file in turn, the other opens it; half a block comes across, then the 32-bit end
    // is killed and the 64-bit end's wait ends.
    constexpr int blockBytes = 200000;
    for (bool thirtyTwoBitMakesIt : { false, true })
    {
        SCOPED_TRACE (thirtyTwoBitMakesIt ? "made by the 32-bit end" : "made by the 64-bit end");
        const char* name = thirtyTwoBitMakesIt ? "made32" : "made64";
        MSharedPipe pipe;
        MChildProcess peer;
        if (! thirtyTwoBitMakesIt)
            ASSERT_TRUE (pipe.createNewPipe (name));
        ASSERT_TRUE (peer.start ({ MIRVO_I386_PLATFORM_HELPER, thirtyTwoBitMakesIt ? "shared-create-half" : "shared-half",
                                   name, juce::String (blockBytes) }));
        const auto half = (temp / "pipes").getChildFile (juce::String (name) + ".half");
        for (int i = 0; i < 12000 && ! half.exists() && peer.isRunning(); ++i)
            usleep (10000);
        ASSERT_TRUE (half.exists());
        if (thirtyTwoBitMakesIt)
            ASSERT_TRUE (pipe.openExisting (name));

        std::vector<uint8_t> got (blockBytes / 2);
        ASSERT_EQ (pipe.read (got.data(), (int) got.size(), 60000), (int) got.size());
        EXPECT_TRUE (got == makeTestPattern (got.size()));
        if (! thirtyTwoBitMakesIt)
            pipe.setPeerProcess (&peer);
        ASSERT_TRUE (peer.kill());
        uint8_t b = 0;
        EXPECT_EQ (pipe.read (&b, 1, 60000), -1);
        pipe.setPeerProcess (nullptr);
    }
}

TEST_F (I386Programs, The32BitBridgeHostsA32BitReverbForThe64BitProxy)
{
    const auto dataFolder = temp / "data";
    place (stage32.getChildFile ("Bridge/MirvoEngineBridge32_na"), dataFolder.getChildFile ("Bridge"), "MirvoEngineBridge32_na");
    juce::StringArray messages;
    MUserMessages::setPresenter ([&] (const juce::String& t, const juce::String& m, MUserMessages::Icon) { messages.add (t + "|" + m); });

    PipedPluginFormat format ("Piped", {}, dataFolder.getFullPathName() + "/", false, false, nullptr);
    juce::PluginDescription d;
    d.fileOrIdentifier = reverb (32, "Aero Hall Lite").getFullPathName() + ".32bits";
    d.uniqueId = BridgeTestPlugins::reverbUid;   // the Lite reverb's
    auto instance = format.createInstanceFromDescription (d, 44100.0, 512);
    auto* p = dynamic_cast<PipedPluginInstance*> (instance.get());
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->isBridgeRunning()) << messages.joinIntoString ("\n").toStdString();
    EXPECT_EQ (p->getNumParameters(), 4);
    EXPECT_TRUE (p->getParameterName (0).isNotEmpty());

    p->prepareToPlay (48000.0, 256);
    p->setParameter (0, 0.25f);
    EXPECT_GT (BridgeTestPlugins::impulseTail (*p), 0.0f);
    EXPECT_NEAR (p->getParameter (0), 0.25f, 1e-6f);

    instance.reset();
    MUserMessages::setPresenter ({});
}

TEST_F (I386Programs, TheScannerClientTakesTurnsWithTheReal32BitScanner)
{
    const auto shared = temp / "Shared";
    place (juce::File (MIRVO_SCANNER_EXE), shared.getChildFile ("Scanner"), "MirvoProbeHostD");
    place (stage32.getChildFile ("Shared/Scanner/MirvoProbeHostD32"), shared.getChildFile ("Scanner"), "MirvoProbeHostD32");
    MCustomScanner scanner (shared.getFullPathName() + "/");
    juce::VSTPluginFormat format;

    // Each width's scanner loads only its own width's libraries: the other one answers on its turn.
    for (int bits : { 64, 32 })
    {
        SCOPED_TRACE (bits);
        juce::OwnedArray<mirvo::PluginDescription> results;
        MScanStatusText status { "Scanning" };
        ASSERT_TRUE (scanner.findPluginTypesFor (format, results, reverb (bits, "Aero Hall Quad").getFullPathName(), status, nullptr));
        ASSERT_EQ (results.size(), 1);
        EXPECT_EQ (results[0]->name, "Aero Hall Quad");
        EXPECT_EQ (results[0]->is32Bits, bits == 32);
        EXPECT_EQ (results[0]->dontBridge, bits == 64);
        EXPECT_EQ (status.get(), bits == 64 ? "Scanning\n\nAttempt 1/4" : "Scanning\n\nAttempt 2/4");
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

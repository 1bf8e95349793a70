// The real engine program driven through its five pipes by a test shell.
#include "engine/link/BlockMessage.h"
#include "engine/link/PrepareMessage.h"
#include "wire/LinkBytes.h"
#include "platform/MRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "engine/link/RemoteInputEvent.h"
#include "TestShell.h"

#include <gtest/gtest.h>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::File enginePath()   { return juce::File (MIRVO_ENGINE_PATH); }

    /** Every test process gets its own private pipe folder. */
    class PipeFolder : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            folder = std::make_unique<TempFolder>();
            pipeDir = std::make_unique<ScopedEnv> ("MIRVO_PIPE_DIR", folder->get().getFullPathName().toRawUTF8());
            // No data folder is registered: the engine's processor stays inert.
            registryFile = std::make_unique<ScopedEnv> ("MIRVO_REGISTRY_FILE",
                                                        (*folder / "registry.xml").getFullPathName().toRawUTF8());
        }
        void TearDown() override
        {
            registryFile.reset();
            pipeDir.reset();
            folder.reset();
        }
        std::unique_ptr<TempFolder> folder;
        std::unique_ptr<ScopedEnv> pipeDir, registryFile;
    };

    const auto* pipeFolder = ::testing::AddGlobalTestEnvironment (new PipeFolder());

    struct EngineProgram : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (enginePath().existsAsFile());
            ASSERT_TRUE (shell.start (48000.0));
            ASSERT_EQ (shell.handshake(), EngineProtocol::version);
        }

        TestShell shell { enginePath() };
    };
}

TEST_F (EngineProgram, HandshakeDeletesTheHandOffFile)
{
    EXPECT_FALSE (shell.handOff.exists());
    EXPECT_TRUE (shell.process.isRunning());
}

TEST_F (EngineProgram, ParameterCommandsCheckTheirIndex)
{
    // Without a data folder the processor is inert and has no parameters: every index is out of range.
    const int16_t indices[] = { 0, 1, 5999, 32767, -1, -32768 };

    for (auto i : indices)
    {
        EXPECT_EQ (shell.getParameterValue (i), 0.0f) << i;
        EXPECT_EQ (shell.getText (EngineCommand::getParameterName, i), "") << i;
        EXPECT_EQ (shell.getText (EngineCommand::getParameterLabel, i), "") << i;
        EXPECT_EQ (shell.getText (EngineCommand::getParameterText, i), "") << i;
    }
}

TEST_F (EngineProgram, ProgramCommands)
{
    // The inert processor names no program, in range or not.
    for (int16_t index : { (int16_t) 0, (int16_t) 127, (int16_t) 128, (int16_t) -1, (int16_t) 32767 })
        EXPECT_EQ (shell.getText (EngineCommand::getProgramName, index), "") << index;

    EXPECT_EQ (shell.getCurrentProgram(), 0);

    // The inert processor keeps program 0; out-of-range and negative indices are ignored either way.
    for (int16_t i : { (int16_t) 5, (int16_t) -3, (int16_t) 500 })
        ASSERT_TRUE (shell.sendCommand (EngineCommand::setCurrentProgram, i));

    EXPECT_EQ (shell.getCurrentProgram(), 0);
}

TEST_F (EngineProgram, CommandsWithoutReplyKeepTheStreamInStep)
{
    ASSERT_TRUE (shell.sendCommand (EngineCommand::ping));
    ASSERT_TRUE (shell.sendCommand (EngineCommand::openEditor));
    ASSERT_TRUE (shell.sendCommand (EngineCommand::closeEditor));
    ASSERT_TRUE (shell.control.writeByte (99, 1000));   // unknown command: ignored
    ASSERT_TRUE (shell.control.writeByte (0, 1000));
    for (int code : { 11, 26, 255 })   // just outside the commands: ignored too
        ASSERT_TRUE (shell.control.writeByte ((uint8_t) code, 1000)) << code;

    // setState with count 0 and with bytes: no reply either way.
    ASSERT_TRUE (shell.sendCommand (EngineCommand::setState));
    ASSERT_TRUE (shell.control.writeBlock (nullptr, 0, 2000));
    const uint8_t someState[] = { 'M', 'i', 'r', 'v', 'o', 0, 1, 2, 3 };
    ASSERT_TRUE (shell.sendCommand (EngineCommand::setState));
    ASSERT_TRUE (shell.control.writeBlock (someState, sizeof (someState), 2000));

    // A dropped file path is read and discarded.
    const char path[] = "/home/user/some file.MirvoTQProgram";
    ASSERT_TRUE (shell.sendCommand (EngineCommand::filesDropped, (int16_t) (sizeof (path) - 1)));
    ASSERT_TRUE (shell.control.write (path, sizeof (path) - 1, 2000));
    ASSERT_TRUE (shell.sendCommand (EngineCommand::filesDropped, (int16_t) 0));

    // Still in step: the next command gets its own answer.
    EXPECT_EQ (shell.getText (EngineCommand::getProgramName, 1), "");
    EXPECT_EQ (shell.getCurrentProgram(), 0);

    auto stateBlock = shell.getState();
    ASSERT_TRUE (stateBlock.has_value());
    EXPECT_TRUE (stateBlock->empty()) << "no state without a data folder";
}

TEST_F (EngineProgram, StatePollAndFrameRequest)
{
    auto polled = shell.pollState();
    ASSERT_TRUE (polled.has_value());
    EXPECT_TRUE (polled->empty());

    ASSERT_TRUE (shell.state.writeByte (7, 1000));   // not a poll: ignored
    polled = shell.pollState();
    ASSERT_TRUE (polled.has_value());

    auto frame = shell.requestFrame();
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (frame->first, -100);
    EXPECT_EQ (frame->second, 0);
}

TEST_F (EngineProgram, InputEventsWithoutAnEditorAreDroppedAndTheLinkStaysUp)
{
    // The inert processor gives no editor: the window holds none, frames never come, input is dropped.
    ASSERT_TRUE (shell.sendCommand (EngineCommand::openEditor));

    std::vector<uint8_t> bytes;
    {
        LinkWriter w (bytes);
        for (int i = 0; i < 200; ++i)
        {
            w.writeUint8 (i % 7 == 0 ? 9 : EngineProtocol::inputEventMarker);   // stray bytes are skipped
            RemoteInputEvent::forKey (0x1000ff52 + i, RemoteInputEvent::leftButton, 0).write (w);
        }
    }
    ASSERT_TRUE (shell.input.write (bytes.data(), bytes.size(), 2000));

    for (int i = 0; i < 3; ++i)
    {
        auto frame = shell.requestFrame();
        ASSERT_TRUE (frame.has_value());
        EXPECT_EQ (frame->second, 0);
    }

    ASSERT_TRUE (shell.sendCommand (EngineCommand::closeEditor));
    EXPECT_EQ (shell.getCurrentProgram(), 0);
    EXPECT_TRUE (shell.process.isRunning());
}

TEST_F (EngineProgram, BlocksComeBackWithTheirSizeAndSilenceFromTheInertProcessor)
{
    ASSERT_TRUE (shell.audio.send (PrepareMessage (48000.0, 512), 100));

    for (int numSamples : { 0, 1, 32, 512, 4096, 32767 })
    {
        juce::AudioBuffer<float> input (2, juce::jmax (1, numSamples));
        juce::Random rng (numSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, rng.nextFloat() - 0.5f);

        const std::vector<uint8_t> midi = { 0, 0, 0, 0, 3, 0, 0x90, 60, 100 };
        BlockReply reply;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE (shell.exchangeBlock (input, numSamples, midi, reply, bytes, { { 0.5f, 3 }, { 1.0f, -7 } }))
            << numSamples;

        EXPECT_EQ (reply.midi.numBytes, 0u);
        EXPECT_EQ (reply.changes.count, 0);
        EXPECT_EQ (reply.windowX, 0);

        std::vector<float> out ((size_t) numSamples);
        for (int c = 0; c < 2; ++c)
        {
            reply.copyChannel (c, out.data());
            for (auto v : out)
                ASSERT_EQ (v, 0.0f);
        }
    }

    // No channels at all: the processor still runs on one, the reply carries no audio.
    juce::AudioBuffer<float> none (0, 0);
    BlockReply reply;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE (shell.exchangeBlock (none, 64, {}, reply, bytes));
    EXPECT_EQ (bytes.size(), 2u + 2u + 2u + 4u);
}

TEST_F (EngineProgram, QuitAnswersZeroThenTheEngineEndsOnItsOwn)
{
    int16_t reply = -1;
    ASSERT_TRUE (shell.quit (reply));
    EXPECT_EQ (reply, 0);

    // Nothing more comes on the control pipe; the engine goes away without being killed.
    ASSERT_TRUE (shell.waitForExit (8000));
}

TEST_F (EngineProgram, AMalformedBlockBreaksTheLink)
{
    const uint8_t garbage[] = { 0xff, 0xff, 0xff, 0xff, 0x10, 0x00 };
    ASSERT_TRUE (shell.audio.writeBlock (garbage, sizeof (garbage), 100, EngineProtocol::blockMessage));
    EXPECT_TRUE (shell.waitForExit (5000));
}

TEST_F (EngineProgram, AStateOnTheAudioPipeIsReadWholeAndTheBlocksStayInStep)
{
    // A shell may upload its state with the blocks: it is read whole (and goes where the control pipe's go),
    // so the block after it is read as a block and answered.
    ASSERT_TRUE (shell.audio.send (PrepareMessage (48000.0, 512), 100));
    const uint8_t state[] = { 'a', 'b', 'c' };
    ASSERT_TRUE (shell.audio.writeBlock (state, sizeof (state), 100, EngineProtocol::stateUpload));

    juce::AudioBuffer<float> input (2, 64);
    input.clear();
    BlockReply reply;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE (shell.exchangeBlock (input, 64, {}, reply, bytes));
    EXPECT_EQ (shell.getCurrentProgram(), 0);
    EXPECT_TRUE (shell.process.isRunning());
}

TEST_F (EngineProgram, AnOversizedStateCountBreaksTheLink)
{
    ASSERT_TRUE (shell.sendCommand (EngineCommand::setState));
    const uint8_t count[] = { 0xff, 0xff, 0xff, 0x7f };
    ASSERT_TRUE (shell.control.write (count, 4, 1000));
    EXPECT_TRUE (shell.waitForExit (5000));
}

TEST_F (EngineProgram, AShellThatGoesAwayEndsTheEngine)
{
    shell.control.pipe.close();
    shell.audio.pipe.close();
    EXPECT_TRUE (shell.waitForExit (10000));
}

TEST_F (EngineProgram, ACrashEndsWithExitCodeOne)
{
    ::kill (shell.process.getPid(), SIGSEGV);
    ASSERT_TRUE (shell.waitForExit (5000));
    EXPECT_EQ (shell.process.getExitCode(), 1);
}

TEST (EngineProgramStart, TwoEnginesRunSideBySide)
{
    TestShell a (enginePath()), b (enginePath());
    ASSERT_TRUE (a.start());
    ASSERT_TRUE (b.start());
    EXPECT_NE (a.identifier, b.identifier);
    EXPECT_EQ (a.handshake(), EngineProtocol::version);
    EXPECT_EQ (b.handshake(), EngineProtocol::version);
    EXPECT_EQ (a.getCurrentProgram(), 0);
    EXPECT_EQ (b.getCurrentProgram(), 0);
}

TEST (EngineProgramStart, AMissingPipeEndsTheEngine)
{
    TestShell shell (enginePath());
    ASSERT_TRUE (shell.start());
    shell.input.pipe.close();   // the creator removes its FIFOs: the last pipe cannot be opened
    EXPECT_TRUE (shell.waitForExit (5000));
    EXPECT_TRUE (shell.handOff.exists()) << "the engine never got as far as reading its set-up";
}

TEST (EngineProgramStart, OnlyDecimalIdentifiersAreAccepted)
{
    for (auto arg : { "{../../x}", "{12a}", "{}", "{-12}", "{1 2}" })
    {
        TestShell shell (enginePath());
        ASSERT_TRUE (shell.start (44100.0, arg));
        EXPECT_TRUE (shell.waitForExit (5000)) << arg;
    }
}

TEST (EngineProgramStart, WithoutPingsTheEngineQuitsAfterAboutTwentyFiveSeconds)
{
    TestShell shell (enginePath());
    ASSERT_TRUE (shell.start());
    ASSERT_EQ (shell.handshake(), EngineProtocol::version);

    auto started = juce::Time::getMillisecondCounter();
    ASSERT_FALSE (shell.waitForExit (20000)) << "quit too early";
    ASSERT_TRUE (shell.waitForExit (20000));
    auto seconds = (juce::Time::getMillisecondCounter() - started) / 1000.0;
    EXPECT_GT (seconds, 24.0);
}

TEST (EngineProgramStart, AnEngineStuckReadingAFifoAsItsRegistryEndsWithinItsWatchdogTime)
{
    // Opening a FIFO for reading waits for a writer that never comes (unless the reader refuses FIFOs; then
    // the engine starts and, never pinged, quits after its watchdog time all the same).
    TempFolder folder;
    const auto fifo = folder / "registry.xml";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    {
        TestShell shell (enginePath());
        bool started = false;
        {
            ScopedEnv registryFile ("MIRVO_REGISTRY_FILE", fifo.getFullPathName().toRawUTF8());
            started = shell.start();
        }
        ASSERT_TRUE (started);

        // 1000 ticks of 25 ms; the deadline leaves room for a loaded machine.
        EXPECT_TRUE (shell.waitForExit (90000)) << "the engine outlived its watchdog";
        if (shell.process.isRunning())
            shell.process.kill();
    }
}

namespace
{
    /** A copy of the built data folder (limiter, reverbs, scanner and the generated content), registered in a
        registry file of the test's own. The engine runs from the build, so its folder is left out: other
        tests make and delete hand-off files there while this one copies. */
    struct RegisteredDataFolder
    {
        RegisteredDataFolder()
            : registryFile ("MIRVO_REGISTRY_FILE", (home / "registry.xml").getFullPathName().toRawUTF8()) {}

        ::testing::AssertionResult make() const
        {
            const juce::File stage (MIRVO_STAGE_DIR);
            if (! stage.getChildFile ("Shared").copyDirectoryTo (data.getChildFile ("Shared"))
                || ! data.getChildFile ("Mirvo TQ").createDirectory())
                return ::testing::AssertionFailure() << "Shared";
            for (auto& child : stage.getChildFile ("Mirvo TQ").findChildFiles (juce::File::findFilesAndDirectories, false))
            {
                auto target = data.getChildFile ("Mirvo TQ").getChildFile (child.getFileName());
                const bool copied = child.isDirectory() ? child.getFileName() == "Process" || child.copyDirectoryTo (target)
                                                        : child.copyFileTo (target);
                if (! copied)
                    return ::testing::AssertionFailure() << child.getFileName();
            }
            if (! MRegistry::setString ("Software\\Mirvo\\Mirvo Engine", "Data Path", data.getFullPathName()))
                return ::testing::AssertionFailure() << "registry";
            return ::testing::AssertionSuccess();
        }

        TempFolder home;
        juce::File data = home / "Mirvo";
        ScopedEnv registryFile;
    };
}

TEST (EngineWithDataFolder, ProgramCommandsTakeEffectAndThePluginListIsCreated)
{
    RegisteredDataFolder folder;
    ASSERT_TRUE (folder.make());
    const auto& data = folder.data;

    {
        TestShell shell (enginePath());
        ASSERT_TRUE (shell.start());
        ASSERT_EQ (shell.handshake(), EngineProtocol::version);

        EXPECT_EQ (shell.getText (EngineCommand::getProgramName, 12), "Init 13");   // past the default bank's own programs
        EXPECT_EQ (shell.getText (EngineCommand::getProgramName, 128), "");
        ASSERT_TRUE (shell.sendCommand (EngineCommand::setCurrentProgram, (int16_t) 5));
        EXPECT_EQ (shell.getCurrentProgram(), 5) << "with a usable data folder the processor is no longer inert";
        ASSERT_TRUE (shell.sendCommand (EngineCommand::setCurrentProgram, (int16_t) 128));
        EXPECT_EQ (shell.getCurrentProgram(), 5);

        EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Plugins List.xml").existsAsFile());

        // A value that is no number (a host's broken automation) never reaches the model; the others do.
        {
            ASSERT_TRUE (shell.audio.send (PrepareMessage (48000.0, 64), 100));
            const float volume = shell.getParameterValue (0), channel = shell.getParameterValue (2);
            ASSERT_TRUE (volume >= 0.0f && volume <= 1.0f);
            juce::AudioBuffer<float> input (2, 64);
            input.clear();
            BlockReply reply;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE (shell.exchangeBlock (input, 64, {}, reply, bytes,
                                              { { std::numeric_limits<float>::quiet_NaN(), 0 }, { 0.25f, 1 },
                                                { -std::numeric_limits<float>::infinity(), 2 }, { 7.0f, 43 } }));
            EXPECT_EQ (shell.getParameterValue (0), volume);
            EXPECT_EQ (shell.getParameterValue (1), 0.25f);
            EXPECT_EQ (shell.getParameterValue (2), channel);
            EXPECT_EQ (shell.getParameterValue (43), 1.0f) << "a finite value is clamped";
        }

        int16_t reply = -1;
        ASSERT_TRUE (shell.quit (reply));
        EXPECT_EQ (reply, 0);
        EXPECT_TRUE (shell.waitForExit (8000));
    }
}

TEST (EngineWithDataFolder, AFifoOrADeviceAsTheDefaultBankOrAWavebankDoesNotHoldTheStart)
{
    // Reading either would wait for a writer or never end: the start goes on at once, without a default bank
    // the processor inert with its error text, without a wavebank playing on.
    RegisteredDataFolder folder;
    ASSERT_TRUE (folder.make());
    const auto& data = folder.data;

    struct Case { const char* file; bool fifo; bool inert; };
    const Case cases[] {
        { "Mirvo TQ/Banks/Default.MirvoTQBank", true, true },
        { "Mirvo TQ/Banks/Default.MirvoTQBank", false, true },
        { "Mirvo TQ/Wavebanks/Basic.MirvoWavebank", true, false },
        { "Mirvo TQ/Wavebanks/Basic.MirvoWavebank", false, false },
    };
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.file) + (c.fifo ? " as a FIFO" : " as a link to /dev/zero");
        const auto target = data.getChildFile (c.file);
        const auto kept = folder.home / "kept";
        ASSERT_TRUE (target.moveFileTo (kept)) << what;
        const auto path = target.getFullPathName().toRawUTF8();
        ASSERT_EQ (c.fifo ? ::mkfifo (path, 0600) : ::symlink ("/dev/zero", path), 0) << what;

        {
            TestShell shell (enginePath());
            ASSERT_TRUE (shell.start()) << what;
            ASSERT_EQ (shell.handshake (60000), EngineProtocol::version) << what << ": the start was held";
            ASSERT_TRUE (shell.sendCommand (EngineCommand::setCurrentProgram, (int16_t) 5)) << what;
            EXPECT_EQ (shell.getCurrentProgram(), c.inert ? 0 : 5) << what;

            int16_t reply = -1;
            EXPECT_TRUE (shell.quit (reply)) << what;
            EXPECT_TRUE (shell.waitForExit (8000)) << what;
        }

        ASSERT_TRUE (target.deleteFile()) << what;
        ASSERT_TRUE (kept.moveFileTo (target)) << what;
    }
}

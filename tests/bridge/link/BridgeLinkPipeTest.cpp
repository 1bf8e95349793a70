// Both ends of the link over real pipes, the bridge end played by a fake peer on a thread of the test:
// the pipes and their names, a handshake that comes late, a block in step after it, every command, and a
// peer that goes away or hangs in the middle of an exchange.
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeCommandClient.h"
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgePipes.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "bridge/link/BridgeProtocol.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "wire/LinkBytes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{
    // Holds both ends of a link in one process: the test's thread acts as the engine, and the peer
    // thread, where a test starts one, as the bridge. No real process runs, so the killed flag
    // stands for it: the client asks it whether the bridge still runs, and its kill callback sets
    // it and closes the bridge's pipes.
    class BridgeLinkPipeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The engine has to create the pipes before the bridge opens them, since open fails at
            // the first one that does not exist.
            ASSERT_TRUE (engine.create ("777"));
            ASSERT_EQ (bridge.open ("777"), BridgePipes::Which::none);
        }

        void TearDown() override
        {
            // The flag comes first because the peer's loops end by it; joining before it is set
            // could wait for ever. The pipes are closed only after the join, when the peer no
            // longer uses them.
            bridgeGone = true;
            if (peer.joinable())
                peer.join();
            bridge.close();
            engine.close();
        }

        // Builds the whole record in memory and hands it to the channel in one write. The result
        // tells whether the channel took it.
        template <typename Record>
        static bool sendAll (EngineChannel& channel, const Record& write)
        {
            std::vector<uint8_t> bytes;
            LinkWriter w (bytes);
            write (w);
            return channel.write (bytes.data(), bytes.size(), 5000);
        }

        /** The fake bridge's command loop: answers every command from the argument it got, logs what came
            and keeps the last state set. After answerFrames frames it goes away (closeAfterwards) or hangs
            in the middle of the next reply, until bridgeGone is set. */
        void serveCommands (int answerFrames, bool closeAfterwards)
        {
            // The two parameters are copied into the thread's function, because the thread goes on
            // after this call has returned.
            peer = std::thread ([this, answerFrames, closeAfterwards]
            {
                BridgeFieldReader::FromChannel fields (bridge.command);
                for (int frames = 0; ! bridgeGone;)
                {
                    uint8_t b = 0;
                    // The short time-out lets the loop look at bridgeGone again while no command
                    // comes. A byte that does not start a frame is skipped.
                    if (! fields.readUint8 (b, 100) || b != BridgeProtocol::commandStart)
                        continue;
                    uint8_t letter = 0;
                    if (! fields.readUint8 (letter, 2000) || ! BridgeCommands::isCommand (letter))
                        continue;

                    const auto& info = BridgeCommands::infoFor ((BridgeCommand) letter);
                    int16_t argument = 0;
                    juce::MemoryBlock state;
                    // What the command table says about the argument decides how much is read
                    // here. Bytes left over would be taken for the start of the next frame.
                    if (info.argument == BridgeCommands::Argument::int16)
                        fields.readInt16 (argument, 1000);
                    else if (info.argument == BridgeCommands::Argument::state)
                        BridgeCommandFrame::receiveState (fields, state, 8000);

                    {
                        // The test's thread reads the log while this one runs, hence the lock. The
                        // entry is made before the answer is sent, so a caller that got its answer
                        // finds its command in the log.
                        std::lock_guard<std::mutex> g (logLock);
                        log.push_back ({ letter, argument });
                        if (info.argument == BridgeCommands::Argument::state)
                            lastState = state;
                    }

                    // The frame that goes over the limit is still read and logged, but gets no
                    // answer. With answerFrames 0 this is the first one, as 1 > 0.
                    if (++frames > answerFrames)
                    {
                        if (closeAfterwards)
                            bridge.close();

                        // A hung bridge keeps the frame going with stray bytes, never the acknowledgement, so
                        // the caller's own time-outs cannot end it first however slowly this machine runs.
                        while (! bridgeGone)
                        {
                            if (! closeAfterwards)
                                sendAll (bridge.command, [] (LinkWriter& w) { w.writeUint8 ('x'); });
                            juce::Thread::sleep (closeAfterwards ? 5 : 100);
                        }
                        return;
                    }

                    sendAll (bridge.command, [&] (LinkWriter& w)
                    {
                        switch (info.result)
                        {
                            case BridgeCommands::Result::nothing: break;
                            // The answers are computed from the argument or the letter, so an
                            // argument lost on the way or a reply to another command shows as a
                            // wrong value. Here an argument of -5 comes back as -2.5.
                            case BridgeCommands::Result::float32: w.writeFloat32 (argument * 0.5f); break;
                            case BridgeCommands::Result::int16:   w.writeInt16 ((int16_t) (argument + letter)); break;
                            // The upper bytes are 1, 2 and 3 and the lowest is the letter, so a
                            // wrong byte order changes the number.
                            case BridgeCommands::Result::int32:   w.writeInt32 (0x01020300 + letter); break;
                            case BridgeCommands::Result::text:
                                // The two-byte character at the end makes the text's length in
                                // bytes differ from its length in characters.
                                BridgeCommandFrame::writeText (w, "v" + juce::String (argument) + juce::String::fromUTF8 ("\xc3\xa9"));
                                break;
                            case BridgeCommands::Result::state:
                                // This is the state set last, or "first" as long as none was set.
                                // No lock is needed to read it, as it changes only on this thread.
                                BridgeCommandFrame::writeState (w, lastState.getData(), lastState.getSize());
                                break;
                        }
                        w.writeUint8 ('x');   // a stray byte before the acknowledgement is skipped
                        w.writeUint8 (BridgeProtocol::acknowledgement);
                    });
                }
            });
        }

        // The order of these members matters: the variable takes its value from the folder, and
        // both exist before SetUp creates the pipes. Destruction runs the other way round, so the
        // pipes go before the folder.
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        BridgePipes engine, bridge;
        std::thread peer;
        std::atomic<bool> bridgeGone { false };

        std::mutex logLock;
        std::vector<std::pair<uint8_t, int16_t>> log;
        juce::MemoryBlock lastState { "first", 5 };

        std::atomic<bool> killed { false };
        // The client comes last because it refers to the engine's command channel and its
        // callbacks use killed and bridge. Closing the bridge's pipes in the kill callback also
        // ends the exchange of a caller that is still waiting for an answer.
        BridgeCommandClient client { engine.command, [this] { return ! killed.load(); },
                                     [this] { killed = true; bridge.close(); } };
    };
}

TEST_F (BridgeLinkPipeTest, PipeNamesAndTheFirstThatCannotBeOpened)
{
    EXPECT_EQ (BridgePipes::nameOf ("42", BridgePipes::Which::stream), "42");
    EXPECT_EQ (BridgePipes::nameOf ("42", BridgePipes::Which::command), "42XT");
    EXPECT_EQ (BridgePipes::nameOf ("42", BridgePipes::Which::ping), "42P");

    // Each case makes the pipes before the one that is missing, the way a half-made link looks.
    struct Case { int made; BridgePipes::Which failing; };
    const Case cases[] = { { 0, BridgePipes::Which::stream }, { 1, BridgePipes::Which::command },
                           { 2, BridgePipes::Which::ping }, { 3, BridgePipes::Which::none } };
    for (auto& c : cases)
    {
        MNamedPipe made[3];
        // Each case has its own identifier, so pipes from an earlier case cannot be found by a
        // later one.
        const juce::String id = "half" + juce::String (c.made);
        const char* suffixes[] = { "", "XT", "P" };
        for (int i = 0; i < c.made; ++i)
            ASSERT_TRUE (made[i].createNewPipe (id + suffixes[i]));
        BridgePipes opener;
        // With one pipe made, for example, the stream pipe opens and the command pipe is the first
        // to be missing, so open names that one.
        EXPECT_EQ (opener.open (id), c.failing) << c.made;
        opener.close();
    }

    // An empty identifier (a bridge started without arguments) fails at the stream pipe.
    BridgePipes nameless;
    EXPECT_EQ (nameless.open (""), BridgePipes::Which::stream);
}

TEST_F (BridgeLinkPipeTest, LateHandshakeIsAwaitedAndTheStreamStaysInStep)
{
    std::atomic<bool> engineWaited { false };
    peer = std::thread ([this, &engineWaited]
    {
        // The plug-in "loads" until the engine has waited out a whole field time-out.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        // The deadline keeps a failure from becoming a hang: if the engine never reports a wait,
        // the handshake goes out after a minute and the check of engineWaited fails.
        while (! engineWaited && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        BridgeHandshake h;
        h.capabilityFlags = BridgeProtocol::acceptsMidiBit;
        h.numParameters = 1;
        h.numPrograms = 2;
        // The literal is split before the "e", which as a hex digit would otherwise lengthen the
        // escape.
        h.parameterNames = { juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e") };
        h.parameterLabels = { "%" };
        h.programNames = { "A", "B" };
        sendAll (bridge.stream, [&] (LinkWriter& w) { h.write (w); });

        // Then one block: 'N', 'M', reply with the audio doubled and one change.
        BridgeFieldReader::FromChannel fields (bridge.stream);
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        // Only messages that arrive are counted, so time-outs in between do not use up the two
        // that are expected.
        for (int messages = 0; messages < 2 && ! bridgeGone;)
        {
            uint8_t type = 0;
            if (! fields.readUint8 (type, 100))
                continue;
            ++messages;
            if (type == BridgeProtocol::prepareMessage)
            {
                BridgePrepareMessage n;
                EXPECT_TRUE (n.receive (fields));
                EXPECT_EQ (n.sampleRate, 96000.0);
                continue;
            }
            // A failed assertion here leaves only the thread's function, not the test; the
            // engine's side then gets no reply and fails its own check.
            ASSERT_EQ (type, BridgeProtocol::blockMessage);
            BridgeBlockMessage m;
            ASSERT_TRUE (m.receive (fields, buffer, midi));
            buffer.applyGain (2.0f);
            BridgeBlockReply reply;
            // The reply takes its shape from the message, as its own bytes do not carry the
            // counts.
            reply.numChannels = m.numChannels;
            reply.numSamples = m.numSamples;
            reply.changes = { { 0.25f, 0 } };
            sendAll (bridge.stream, [&] (LinkWriter& w) { reply.write (w, buffer); });
        }
    });

    BridgeFieldReader::FromChannel fields (engine.stream);
    BridgeHandshake h;
    // The callback runs when a wait for the handshake has timed out, and returning true keeps
    // receive waiting. That is also the peer's sign to send, so the handshake is late on every
    // run.
    ASSERT_TRUE (h.receive (fields, [&] { engineWaited = true; return true; }));
    EXPECT_TRUE (engineWaited);
    EXPECT_TRUE (h.acceptsMidi());
    EXPECT_FALSE (h.hasEditor());
    EXPECT_EQ (h.parameterNames[0], juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e"));
    EXPECT_EQ (h.programNames, juce::StringArray ({ "A", "B" }));

    juce::AudioBuffer<float> host (2, 64);
    // Even samples go to channel 0 and odd ones to channel 1, each with its own index as value.
    for (int i = 0; i < 64; ++i)
        host.setSample (i % 2, i, (float) i);
    BridgePrepareMessage n;
    n.sampleRate = 96000.0;
    BridgeBlockMessage m;
    m.numChannels = 2;
    m.numSamples = 64;
    // Both messages go out in one write, so the peer has to find the end of the first by its
    // fields alone. One byte too many or too few would spoil the block behind it.
    ASSERT_TRUE (sendAll (engine.stream, [&] (LinkWriter& w) { n.write (w); m.write (w, host, {}); }));

    BridgeBlockReply reply;
    // These must match the block just sent, because they tell receive how many samples to expect
    // before the change list.
    reply.numChannels = 2;
    reply.numSamples = 64;
    ASSERT_TRUE (reply.receive (fields));
    reply.copyTo (host);
    // Sample 63 went out in channel 1 and sample 62 in channel 0; doubled by the peer they are 126
    // and 124. Swapped channels or a shift by one sample would give other numbers.
    EXPECT_EQ (host.getSample (1, 63), 126.0f);
    EXPECT_EQ (host.getSample (0, 62), 124.0f);
    ASSERT_EQ (reply.changes.size(), 1u);
    EXPECT_EQ (reply.changes[0].value, 0.25f);
}

TEST_F (BridgeLinkPipeTest, ABridgeThatCannotLoadSendsOnlyItsExitByte)
{
    peer = std::thread ([this]
    {
        // The exit byte stands where the handshake's flags would be.
        uint8_t exitByte = BridgeProtocol::exitByte;
        bridge.stream.write (&exitByte, 1, 100);
        bridge.close();
    });

    BridgeFieldReader::FromChannel fields (engine.stream);
    BridgeHandshake h;
    // The callback would let receive wait on without end, so the failure has to come from the byte
    // or the closed pipe.
    EXPECT_FALSE (h.receive (fields, [] { return true; }));
    // The exit byte must not be kept as flags, and both counts stay at their preset, which tells
    // that no handshake came.
    EXPECT_EQ (h.capabilityFlags, 0);
    EXPECT_EQ (h.numParameters, BridgeProtocol::countPreset);
    EXPECT_EQ (h.numPrograms, BridgeProtocol::countPreset);
    EXPECT_TRUE (h.parameterNames.isEmpty());
}

TEST_F (BridgeLinkPipeTest, EveryCommandWithItsArgumentAndResult)
{
    // The limit lies far above the number of commands, each of which is a single byte, so the peer
    // answers all of them.
    serveCommands (1000, false);
    std::vector<std::pair<uint8_t, int16_t>> expected;

    for (auto& info : BridgeCommands::all)
    {
        const auto letter = (uint8_t) info.letter;
        // Each command gets a different argument, some of them negative: '7' is 55 and gives -5,
        // while 'J' is 74 and gives 14. A command without an argument is logged with 0.
        const int16_t argument = info.argument == BridgeCommands::Argument::int16 ? (int16_t) (letter - 60) : 0;
        switch (info.result)
        {
            case BridgeCommands::Result::nothing:
                // The state has a zero byte in its middle, so it arrives whole only if its length
                // is used and not a terminator.
                if (info.argument == BridgeCommands::Argument::state)
                    EXPECT_TRUE (client.setState ("st\0te", 5)) << letter;
                else
                    EXPECT_TRUE (client.send (info.letter, argument)) << letter;
                break;
            case BridgeCommands::Result::float32:
                // Half of a small integer is exact in a float, so the values can be compared
                // without a tolerance.
                EXPECT_EQ (client.queryFloat (info.letter, argument), argument * 0.5f) << letter;
                break;
            case BridgeCommands::Result::int16:
                // With the argument 14, the letter 'J' would give 14 + 74 = 88.
                EXPECT_EQ (client.queryInt16 (info.letter, argument), argument + letter) << letter;
                break;
            case BridgeCommands::Result::int32:
                EXPECT_EQ (client.queryInt32 (info.letter), 0x01020300 + letter) << letter;
                break;
            case BridgeCommands::Result::text:
                EXPECT_EQ (client.queryText (argument), "v" + juce::String (argument) + juce::String::fromUTF8 ("\xc3\xa9"));
                break;
            case BridgeCommands::Result::state:
            {
                juce::MemoryBlock state;
                EXPECT_TRUE (client.getState (state));
                EXPECT_EQ (state, juce::MemoryBlock ("first", 5));   // the fake's first: ':' comes before ';'
                break;
            }
        }
        expected.push_back ({ letter, argument });
    }

    // A second read after the loop shows that the state set there reached the peer and comes back
    // byte for byte.
    juce::MemoryBlock state;
    EXPECT_TRUE (client.getState (state));
    EXPECT_EQ (state, juce::MemoryBlock ("st\0te", 5));
    expected.push_back ({ (uint8_t) BridgeCommand::getState, 0 });

    // The peer still runs until TearDown, so the log is read under its lock. Comparing the whole
    // list also shows that no command was sent twice or out of order.
    std::lock_guard<std::mutex> g (logLock);
    EXPECT_EQ (log, expected);
}

TEST_F (BridgeLinkPipeTest, ABridgeThatGoesAwayMidCommandAnswersZeroAndFreesThePipe)
{
    // With no frames to answer, the peer reads the first command completely and then closes its
    // pipes, so the client loses the bridge while it waits for the result.
    serveCommands (0, true);
    EXPECT_EQ (client.queryInt16 (BridgeCommand::getWindowX), 0);
    juce::MemoryBlock state ("old", 3);
    // This call starts with the pipe already closed. The old contents must be gone afterwards, so
    // that a caller cannot take them for the plug-in's state.
    EXPECT_FALSE (client.getState (state));
    EXPECT_EQ (state.getSize(), 0u);

    // Once the bridge no longer runs, nothing is sent.
    killed = true;
    EXPECT_FALSE (client.send (BridgeCommand::reset));
}

TEST_F (BridgeLinkPipeTest, ACommandPipeThatStaysBusyKillsTheBridge)
{
    // The first frame is never acknowledged: its caller waits; a second caller gives up polling and kills.
    serveCommands (0, false);
    // This call gets stray bytes but no acknowledgement, so it keeps the command pipe in use until
    // the bridge is killed.
    std::thread first ([this] { client.queryInt16 (BridgeCommand::getWindowY); });
    // Once the peer has logged the frame, the first caller surely holds the pipe. Without this
    // wait the send below could come first and there would be no busy pipe to test.
    ASSERT_TRUE (waitFor ([this] { std::lock_guard<std::mutex> g (logLock); return ! log.empty(); }));

    EXPECT_FALSE (client.send (BridgeCommand::reset));
    EXPECT_TRUE (killed);
    // The join has to come after the failed send, because the kill it caused is what ends the
    // first caller's wait.
    first.join();
}

// The engine's control replies as they travel: each kind's record, sent through a real pipe pair, is the
// bytes written out here by hand, and those bytes read back through the same record are what was sent.
#include "ChannelPairTest.h"
#include "engine/link/ControlReply.h"
#include "LinkTestBytes.h"

#include <functional>

using namespace LinkTestBytes;

namespace
{
    // Sends each kind of control reply over a connected pair of channels and checks both
    // directions against hex written by hand. A table gives each kind a function that sends it,
    // its expected bytes and a function that receives and compares it. For each case the engine's
    // end sends the reply and arrived() drains the shell's end for a byte comparison; then the
    // hand-written bytes are put on the engine's pipe and the shell's end reads them through the
    // record. The cases share one channel pair, so each has to leave nothing behind for the next.
    class ControlReplyTest : public ChannelPairTest
    {
    protected:
        /** Everything the shell's end can read now, past the channel's framing. */
        Bytes arrived()
        {
            Bytes bytes;
            uint8_t chunk[256];
            // The wait is long only while nothing has arrived; after the first bytes a short
            // silence of 50 counts as the end. A read that gives 0 or less stops the loop.
            for (int n; (n = shell.readSome (chunk, sizeof (chunk), bytes.empty() ? 1000 : 50)) > 0;)
                bytes.insert (bytes.end(), chunk, chunk + n);
            return bytes;
        }
    };

    EngineSnapshot sampleSnapshot()
    {
        EngineSnapshot snapshot;
        snapshot.currentProgram = 2;
        snapshot.programNames.add ("A");
        snapshot.programNames.add (juce::String (juce::CharPointer_UTF8 ("B\xc3\xa9")));
        snapshot.parameters.push_back ({ 0.5f, "Vol", "dB" });
        return snapshot;
    }
}

TEST_F (ControlReplyTest, EachKindTravelsAsItsBytesAndReadsBackAsSent)
{
    // Program 2, a count of 2 names, "A" with 1 byte and "Bé" with 3, a count of 1 parameter, then
    // 0.5 as a little-endian float with "Vol" and "dB". That is 27 bytes, the 1b000000 that goes
    // in front of it in the snapshot case.
    const auto snapshotHex = "0200" "0200" "0100" "41" "0300" "42c3a9" "0100" "0000003f" "0300" "566f6c" "0200" "6442";

    struct Case
    {
        const char* what;
        std::function<bool (EngineChannel&)> send;
        // Hex of the reply alone, without the extra byte that the loop adds; empty for a reply
        // that puts nothing on the wire.
        std::string bytes;
        // False both when the receive fails and when the received value differs from what send
        // sent.
        std::function<bool (EngineChannel&)> readsAsSent;
    };

    const Case cases[] = {
        { "nothing",
          [] (EngineChannel& c) { return NoReply {}.send (c, 1000); }, "",
          [] (EngineChannel& c) { return NoReply {}.receive (c, 1000); } },
        { "a parameter's value",
          [] (EngineChannel& c) { return ValueReply { 0.5f }.send (c, 1000); }, "0000003f",
          [] (EngineChannel& c) { ValueReply r; return r.receive (c, 1000) && r.value == 0.5f; } },
        { "a text",
          [] (EngineChannel& c) { return TextReply { "Cutoff" }.send (c, 1000); }, "0600" "4375746f6666",
          [] (EngineChannel& c) { TextReply r; return r.receive (c, 1000) && r.text == "Cutoff"; } },
        { "the current program",
          [] (EngineChannel& c) { return NumberReply { 300 }.send (c, 1000); }, "2c01",
          [] (EngineChannel& c) { NumberReply r; return r.receive (c, 1000) && r.value == 300; } },
        { "a state",
          [] (EngineChannel& c) { return StateReply { { 'A', 'B', 'C' } }.send (c, 1000); }, "03000000" "414243",
          [] (EngineChannel& c) { StateReply r; return r.receive (c, 1000) && r.bytes == Bytes { 'A', 'B', 'C' }; } },
        { "no state: the engine is not ready",
          [] (EngineChannel& c) { return StateReply {}.send (c, 1000); }, "00000000",
          [] (EngineChannel& c) { StateReply r; return r.receive (c, 1000) && r.bytes.empty(); } },
        { "a snapshot",
          [] (EngineChannel& c) { return SnapshotReply { sampleSnapshot() }.send (c, 1000); },
          std::string ("1b000000") + snapshotHex,
          [] (EngineChannel& c)
          {
              SnapshotReply r;
              const auto expected = sampleSnapshot();
              // has_value() has to come before the dereferences: a count of 0 is received
              // successfully too, but leaves no snapshot.
              return r.receive (c, 1000) && r.snapshot.has_value() && r.snapshot->currentProgram == 2
                  && r.snapshot->programNames == expected.programNames && r.snapshot->parameters == expected.parameters;
          } },
        { "no snapshot: the engine is not ready",
          [] (EngineChannel& c) { return SnapshotReply {}.send (c, 1000); }, "00000000",
          [] (EngineChannel& c) { SnapshotReply r; return r.receive (c, 1000) && ! r.snapshot.has_value(); } },
    };

    for (const auto& c : cases)
    {
        // Another byte after each reply: the reader takes its own bytes and no more.
        ASSERT_TRUE (c.send (engine)) << c.what;
        ASSERT_TRUE (engine.writeByte (0x5a, 1000)) << c.what;
        auto expected = hex (c.bytes.c_str());
        expected.push_back (0x5a);
        // Draining here also empties the pipe, so the second half of the case starts with no
        // leftovers.
        EXPECT_EQ (arrived(), expected) << c.what;

        const auto golden = hex (c.bytes.c_str());
        // Written to the pipe itself, so the reader is tested against the hand-written bytes and
        // not against whatever send produces.
        ASSERT_EQ (engine.pipe.write (golden.data(), (int) golden.size(), 1000), (int) golden.size()) << c.what;
        ASSERT_TRUE (engine.writeByte (0x5a, 1000)) << c.what;
        EXPECT_TRUE (c.readsAsSent (shell)) << c.what;
        uint8_t next = 0;
        // A reader that took too much would have swallowed this byte, and one that took too little
        // would leave a byte of its reply here instead.
        EXPECT_TRUE (shell.readAll (&next, 1, 1000) && next == 0x5a) << c.what;
    }
}

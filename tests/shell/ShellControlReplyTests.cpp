// The shell's readers of the engine's control replies on replies of every shape, as an engine sent them before
// it went: a reply of its command's shape is taken, and one cut short, of a size outside its record or read as
// another kind than the command's entry names is refused, and the link then counts as failed (as for a broken
// pipe), so nothing further goes on the shifted stream.
#include "engine/link/ControlReply.h"
#include "tests/support/FuzzPipeFeed.h"
#include "tests/support/RunningEngineLink.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using ReplyReader = std::function<bool (EngineLink&)>;

    /** Each reader as the shell uses it; true when it gave the reply written in the good case of its kind. */
    const ReplyReader readValue = [] (EngineLink& l) { return l.requestParameterValue (3) == std::optional<float> (0.5f); };
    const ReplyReader readText = [] (EngineLink& l) { return l.requestString (EngineCommand::getParameterName, 3) == "Vol"; };
    const ReplyReader readNumber = [] (EngineLink& l)
    {
        return l.sendCommandReadShort (EngineCommand::getCurrentProgram) == std::optional<int16_t> (300);
    };
    const ReplyReader readNothing = [] (EngineLink& l)
    {
        l.sendCommand (EngineCommand::openEditor);
        return ! l.hasFailed();
    };

    /** The command, then its reply as a record of that kind, as the processor's getStateInformation reads the
        state. */
    template <EngineCommands::Reply kind>
    ReplyReader readBlockAs (EngineCommand code, std::function<bool (const ControlReply<kind>&)> expected)
    {
        return [=] (EngineLink& l)
        {
            if (! l.beginCommand (code))
                return false;
            ControlReply<kind> reply;
            const bool read = l.readReply (reply, EngineCommands::shellGetStateCountMs);
            l.endCommand();
            return read && expected (reply);
        };
    }
    const ReplyReader readState = readBlockAs<EngineCommands::Reply::sizedBlock> (EngineCommand::getState, [] (const StateReply& r)
    {
        return r.bytes == std::vector<uint8_t> { 'A', 'B', 'C' };
    });

    const ReplyReader readSnapshot = [] (EngineLink& l)
    {
        const auto s = l.requestSnapshot();
        return s.has_value() && s->currentProgram == 2 && s->programNames.size() == 2 && s->parameters.size() == 1
            && s->parameters[0].name == "Vol";
    };
    const ReplyReader readNoSnapshot = [] (EngineLink& l) { return ! l.requestSnapshot().has_value(); };

    // One EngineSnapshot record: program 2, programs "A" and "Bé", one parameter (0.5, "Vol", "dB").
    constexpr const char* snapshotRecord = "0200" "0200" "0100" "41" "0300" "42c3a9" "0100" "0000003f" "0300" "566f6c"
                                           "0200" "6442";
    std::vector<uint8_t> bytesOf (const std::string& hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return { (const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize() };
    }
}

TEST (ShellControlReplies, EachReaderTakesItsShapeAndRefusesAnyOtherFailingTheLink)
{
    struct Case
    {
        const char* what;
        std::string engineSent;
        ReplyReader read;
        bool taken;
    };

    const std::string snapshot = snapshotRecord;
    const Case cases[] = {
        // Nothing comes back: the reader takes no byte.
        { "nothing", "", readNothing, true },
        { "nothing expected, the command's entry names an int16", "2c01",
          [] (EngineLink& l) { l.sendCommand (EngineCommand::getCurrentProgram); return ! l.hasFailed(); }, false },

        // float32.
        { "value", "0000003f", readValue, true },
        { "value cut short", "0000", readValue, false },
        { "value read as text", "0300" "566f6c",
          [] (EngineLink& l) { l.requestString (EngineCommand::getParameterValue, 3); return ! l.hasFailed(); }, false },

        // EngineString.
        { "text", "0300" "566f6c", readText, true },
        { "text with a negative count", "ffff", readText, false },
        { "text longer than a link text", "0104", readText, false },
        { "text cut short", "0500" "566f6c", readText, false },
        { "text count cut short", "03", readText, false },

        // int16.
        { "current program", "2c01", readNumber, true },
        { "current program cut short", "2c", readNumber, false },
        { "int16 read from a command answered with nothing", "2c01",
          [] (EngineLink& l) { return l.sendCommandReadShort (EngineCommand::ping).has_value(); }, false },
        { "int16 from a command that takes an index", "2c01",
          [] (EngineLink& l) { return l.sendCommandReadShort (EngineCommand::getParameterName).has_value(); }, false },

        // Sized block: the state.
        { "state", "03000000" "414243", readState, true },
        { "state with a negative count", "ffffffff", readState, false },
        { "state past the largest", "01000010", readState, false },
        { "state cut short", "05000000" "4142", readState, false },
        { "state count cut short", "0300", readState, false },
        { "state read from the snapshot command", "03000000" "414243",
          readBlockAs<EngineCommands::Reply::sizedBlock> (EngineCommand::getSnapshot, [] (const StateReply&) { return true; }),
          false },

        // Sized block holding one snapshot record.
        { "snapshot", "1b000000" + snapshot, readSnapshot, true },
        { "no snapshot: the engine is not ready", "00000000", readNoSnapshot, true },
        { "snapshot cut short", "1b000000" + snapshot.substr (0, 30), readSnapshot, false },
        { "snapshot block with a negative count", "ffffffff", readSnapshot, false },
        { "snapshot record cut short inside its block", "05000000" "0000000000", readSnapshot, false },
        { "snapshot record with a byte after it", "07000000" "000000000000" "00", readSnapshot, false },
        { "snapshot record with a negative program count", "06000000" "0000" "ffff" "0000", readSnapshot, false },
        { "snapshot read from the state command", "1b000000" + snapshot,
          readBlockAs<EngineCommands::Reply::snapshot> (EngineCommand::getState, [] (const SnapshotReply&) { return true; }),
          false },
    };

    RunningEngineLink running;
    for (const auto& c : cases)
    {
        ASSERT_TRUE (running.ready()) << c.what;
        auto& link = running.link;
        const auto sent = bytesOf (c.engineSent);
        const FuzzPipeFeed feed (link.control, sent.data(), sent.size());

        EXPECT_EQ (c.read (link), c.taken) << c.what;
        EXPECT_EQ (link.hasFailed(), ! c.taken) << c.what;
        if (c.taken)
            continue;

        // Failed as a broken pipe fails it: the restart's log names a link error, and no further command goes.
        EXPECT_EQ (link.describeEnd(), EngineLink::describe (EngineLink::Cause::linkError)) << c.what;
        const bool sentAfter = link.beginCommand (EngineCommand::ping);
        if (sentAfter)
            link.endCommand();
        EXPECT_FALSE (sentAfter) << c.what;
    }
}

// The control replies, the frame reply, the command table and the pipe names, and the checks on values from
// the wire (text, frame rate, MIDI positions) that keep hostile bytes from reaching the framework unchecked.
#include "engine/link/EngineCommands.h"
#include "engine/link/EnginePipes.h"
#include "engine/link/FrameReply.h"
#include "engine/link/HandOffFile.h"
#include "engine/link/HostPositionRecord.h"
#include "LinkTestBytes.h"
#include "wire/EngineString.h"
#include "wire/LinkScalar.h"
#include "wire/LinkText.h"
#include "wire/MidiEventBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using namespace LinkTestBytes;

// Every record is compared with bytes written by hand, so a wrong byte order can't hide behind a
// reader and writer that agree with each other. The order is little-endian: 300 is 0x012c and goes
// out as 2c 01, 617 is 0x0269 and goes out as 69 02 00 00.
TEST (LinkRecords, ControlRepliesFrameReplyAndBlockCount)
{
    struct Case { const char* what; Bytes bytes; const char* expected; size_t wireSize; };
    const Case cases[] = {
        { "parameter value 0.5", encode (ParameterValueReply { 0.5f }), "0000003f", ParameterValueReply::wireSize },
        { "current program 300", encode (LinkInt16 { 300 }), "2c01", LinkInt16::wireSize },
        { "quit reply", encode (LinkInt16 { 0 }), "0000", LinkInt16::wireSize },
        { "block count 617", encode (BlockCount { 617 }), "69020000", BlockCount::wireSize },
        { "no new frame", encode (FrameReply {}), "9cff" "0000", FrameReply::wireSize },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.bytes, hex (c.expected)) << c.what;
        EXPECT_EQ (c.bytes.size(), c.wireSize) << c.what;
    }

    // The other direction: the same leading two bytes as the empty reply, then 0x0040, which must
    // come back as a width of 64.
    FrameReply frame;
    const auto frameBytes = hex ("9cff" "4000");
    LinkReader r (frameBytes);
    ASSERT_TRUE (frame.read (r));
    EXPECT_EQ (frame.loading, FrameReply::loadingDone);
    EXPECT_EQ (frame.width, 64);

    // One byte can't fill a 16-bit value, so the read has to report failure instead of a half-read
    // number.
    LinkInt16 shortReply;
    const auto oneByte = hex ("2c");
    LinkReader one (oneByte);
    EXPECT_FALSE (shortReply.read (one));
}

TEST (LinkRecords, EveryCommandHasOneRowAndUnknownBytesNone)
{
    std::set<int> codes;
    for (const auto& c : EngineCommands::all)
    {
        // insert reports false for a code already in the set, so a second row with the same code
        // fails here.
        EXPECT_TRUE (codes.insert ((int) c.code).second) << (int) c.code;
        // The address is compared, so find has to return the table's own row.
        EXPECT_EQ (EngineCommands::find ((uint8_t) c.code), &c);
    }

    // Fifteen distinct codes between 12 and 26 leave no gap, as 26 - 12 + 1 is 15.
    EXPECT_EQ (codes.size(), 15u);
    EXPECT_EQ (*codes.begin(), 12);
    EXPECT_EQ (*codes.rbegin(), 26);

    // 11 and 27 are the neighbours of the valid range, 0 and 255 the ends of what a byte can hold.
    for (int code : { 0, 11, 27, 255 })
        EXPECT_EQ (EngineCommands::find ((uint8_t) code), nullptr) << code;

    EXPECT_EQ (EngineCommands::find (17)->reply, EngineCommands::Reply::sizedBlock);
    EXPECT_EQ (EngineCommands::find (16)->request, EngineCommands::Request::sizedBlock);
    EXPECT_EQ (EngineCommands::find (18)->reply, EngineCommands::Reply::nothing);
    EXPECT_EQ (EngineCommands::find (26)->request, EngineCommands::Request::nothing);
    EXPECT_EQ (EngineCommands::find (26)->reply, EngineCommands::Reply::snapshot);
}

TEST (LinkRecords, FivePipeSuffixesInChannelOrder)
{
    const char* expected[] = { "MM", "MGS", "MP", "ED", "M" };
    // The loop runs to count, not to the length of expected, so a suffix added to the table needs
    // its entry here as well.
    for (int i = 0; i < EnginePipes::count; ++i)
        EXPECT_STREQ (EnginePipes::suffixes[i], expected[i]);
}

TEST (LinkRecords, OnlyValidUtf8BecomesText)
{
    struct Case { const char* what; const char* bytes; bool valid; };
    // The refused rows each break one rule of UTF-8: c0af spells the slash 0x2f in two bytes where
    // one is enough, eda080 would be the surrogate U+D800, f4908080 is U+110000, and c341 follows
    // a lead byte with a plain letter.
    const Case cases[] = {
        { "ASCII", "48656c6c6f", true },
        { "two-byte e acute", "c3a9", true },
        { "four-byte emoji", "f09f8eb9", true },
        { "highest code point", "f48fbfbf", true },
        { "lone 0xFC", "fc", false },
        { "stray continuation", "80", false },
        { "overlong slash", "c0af", false },
        { "overlong three-byte", "e080af", false },
        { "surrogate", "eda080", false },
        { "above U+10FFFF", "f4908080", false },
        { "cut off at the end", "e282", false },
        { "continuation missing", "c341", false },
    };

    for (const auto& c : cases)
    {
        const auto bytes = hex (c.bytes);
        EXPECT_EQ (LinkText::isValidUtf8 (bytes.data(), bytes.size()), c.valid) << c.what;
        // No row has empty bytes, so an empty result can only mean that the text was refused.
        EXPECT_EQ (LinkText::fromUtf8 (bytes.data(), bytes.size()).isEmpty(), ! c.valid) << c.what;

        // A text reply with these bytes is read whole (the stream stays in step), as empty when invalid.
        Bytes reply;
        LinkWriter w (reply);
        w.writeInt16 ((int16_t) bytes.size());
        w.writeBytes (bytes.data(), bytes.size());
        EngineString text;
        LinkReader r (reply);
        ASSERT_TRUE (text.read (r)) << c.what;
        // Nothing may be left over even for refused text, or the next record would be read from
        // the middle of this one.
        EXPECT_EQ (r.getRemaining(), 0u);
        EXPECT_EQ (text.text.isEmpty(), ! c.valid) << c.what;

        // The hand-off file's host text too.
        HandOffFile h;
        // The last eight bytes are the double 0x407e000000000000, which is 1.875 * 256 = 480.
        Bytes file = hex ("000000" "0000000000007e40");
        file.insert (file.end(), bytes.begin(), bytes.end());
        // The host text has no length in front of it here; the zero that opens the tail ends it.
        const auto tail = hex ("00" "0000" "0000" "0000" "00");
        file.insert (file.end(), tail.begin(), tail.end());
        LinkReader fr (file);
        ASSERT_TRUE (h.read (fr)) << c.what;
        EXPECT_EQ (h.hostInfo.isEmpty(), ! c.valid) << c.what;
        EXPECT_EQ (h.sampleRate, 480.0);
    }
}

TEST (LinkRecords, OnlyTheFrameworksFrameRatesBecomeAFrameRate)
{
    struct Case { int32_t wire; bool known; };
    // 0 and 8 are the ends of the accepted range and -1 and 9 lie just outside it.
    const Case cases[] = { { 0, true }, { 4, true }, { 8, true }, { -1, false }, { 9, false }, { 99, false },
                           { 1000, false }, { INT32_MIN, false }, { INT32_MAX, false } };

    for (const auto& c : cases)
    {
        HostPositionRecord record;
        record.frameRate = c.wire;
        const auto info = record.toPositionInfo();
        // This has to be an ASSERT, because the type is read through the optional right below.
        ASSERT_EQ (info.getFrameRate().hasValue(), c.known) << c.wire;
        if (c.known)
            EXPECT_EQ ((int) info.getFrameRate()->getType(), c.wire);
    }
}

TEST (LinkRecords, MidiPositionsFromTheWireStayInsideThePart)
{
    // Events at 10, 63, 64 and 2^31 - 1 of a 64-sample part that starts at sample 1000 of the host block.
    Bytes counted;
    {
        Bytes events;
        LinkWriter w (events);
        for (int32_t position : { 10, 63, 64, INT32_MAX })
        {
            // Each event takes seven bytes: four for the position, two for the length and one for
            // the message. Four events make 28, the count written in front of them.
            w.writeInt32 (position);
            w.writeUint16 (1);
            w.writeUint8 (0xf8);
        }
        LinkWriter cw (counted);
        cw.writeInt16 ((int16_t) events.size());
        cw.writeBytes (events.data(), events.size());
    }

    MidiEventBytes midi;
    LinkReader r (counted);
    ASSERT_TRUE (midi.read (r));

    juce::MidiBuffer part;
    // Positions below 64 are kept and moved by 1000, so 10 becomes 1010 and 63 becomes 1063. 64
    // belongs to the next part, and INT32_MAX + 1000 would not fit in an int.
    midi.addTo (part, 1000, 64);
    std::vector<int> positions;
    for (const auto meta : part)
        positions.push_back (meta.samplePosition);
    EXPECT_EQ (positions, (std::vector<int> { 1010, 1063 }));

    juce::MidiBuffer all;
    midi.addTo (all);
    EXPECT_EQ (all.getLastEventTime(), INT32_MAX) << "without an offset every position is kept as it is";
}

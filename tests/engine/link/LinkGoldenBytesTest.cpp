// Every message of the shell–engine link against bytes written out by hand, so both ends stay compatible
// with each other and with builds of other widths.
#include "engine/link/BlockMessage.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/EngineSnapshot.h"
#include "engine/link/FrameReply.h"
#include "engine/link/HandOffFile.h"
#include "engine/link/HostPositionRecord.h"
#include "engine/link/PrepareMessage.h"
#include "engine/link/RemoteInputEvent.h"
#include "LinkTestBytes.h"
#include "wire/EngineString.h"
#include "wire/LinkBytes.h"
#include "wire/LinkScalar.h"
#include "wire/MidiEventBytes.h"

#include <gtest/gtest.h>

using namespace LinkTestBytes;

namespace
{

    /** Reads a record from bytes; false when its read fails. */
    template <typename Record>
    bool decode (const Bytes& bytes, Record& record, size_t length = SIZE_MAX)
    {
        // The default length means all the bytes; a smaller one plays a message that was cut off,
        // without copying it.
        LinkReader r (bytes.data(), juce::jmin (length, bytes.size()));
        return record.read (r);
    }

    HostPositionRecord samplePosition()
    {
        HostPositionRecord p;
        p.bpm = 120.0;
        p.timeSigNumerator = 3;
        p.timeSigDenominator = 4;
        // Each byte differs, so a wrong byte order or a half that is swapped shows up in the hex.
        p.timeInSamples = 0x0102030405060708LL;
        p.timeInSeconds = 1.5;
        p.editOriginTime = 0;
        p.ppqPosition = 2.0;
        p.ppqPositionOfLastBarStart = -1.0;
        p.frameRate = 4;
        p.isPlaying = 1;
        p.isRecording = 0;
        p.ppqLoopStart = 0.5;
        p.ppqLoopEnd = 8.0;
        p.isLooping = 1;
        return p;
    }

    // Little-endian fields in the order samplePosition sets them. The two zero bytes after the
    // play and record flags fill up to offset 64, where the loop start begins, and the seven after
    // the loop flag fill the record up to 88.
    const char* samplePositionHex =
        "0000000000005e40" "03000000" "04000000" "0807060504030201" "000000000000f83f" "0000000000000000"
        "0000000000000040" "000000000000f0bf" "04000000" "01" "00" "0000" "000000000000e03f" "0000000000002040"
        "01" "00000000000000";
}

TEST (LinkGoldenBytes, HostPositionRecordIs88BytesFieldByField)
{
    Bytes out;
    LinkWriter w (out);
    samplePosition().write (w);
    EXPECT_EQ (out.size(), HostPositionRecord::wireSize);
    EXPECT_EQ (out, hex (samplePositionHex));

    LinkReader r (out);
    HostPositionRecord back;
    ASSERT_TRUE (back.read (r));
    EXPECT_TRUE (back == samplePosition());

    // One byte short, and the missing one is only filler, yet the record is refused: the length
    // has to be complete.
    LinkReader shortReader (out.data(), 87);
    HostPositionRecord untouched;
    EXPECT_FALSE (untouched.read (shortReader));
    EXPECT_EQ (untouched.bpm, 120.0);
}

TEST (LinkGoldenBytes, HostPositionSurvivesTheFrameworksRecord)
{
    // Out to JUCE's PositionInfo and back again. The sample sets the time, bar, loop and play
    // fields, so one that is lost in either conversion breaks the comparison.
    auto info = samplePosition().toPositionInfo();
    EXPECT_TRUE (HostPositionRecord::fromPositionInfo (info) == samplePosition());

    // A host that gives nothing: the defaults the engine starts with.
    auto empty = HostPositionRecord::fromPositionInfo ({});
    // An empty PositionInfo carries neither tempo nor frame rate, so 120.0 and 4 can only come
    // from the record's own fallback.
    EXPECT_EQ (empty.bpm, 120.0);
    EXPECT_EQ (empty.frameRate, 4);
}

TEST (LinkGoldenBytes, EngineStrings)
{
    struct Case { juce::String text; const char* bytes; };
    // The count in front is in UTF-8 bytes, not characters: "dé" has 2 characters but a count of
    // 3.
    const Case cases[] = {
        { "", "0000" },
        { "Cutoff", "0600" "4375746f6666" },
        { juce::String::fromUTF8 ("d\xc3\xa9"), "0300" "64c3a9" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (encode (EngineString { c.text }), hex (c.bytes)) << c.text;

        EngineString back;
        ASSERT_TRUE (decode (hex (c.bytes), back)) << c.text;
        EXPECT_EQ (back.text, c.text);
    }
}

TEST (LinkGoldenBytes, LongTextsAreCutAtACharacterBoundary)
{
    // 1023 ASCII bytes then a two-byte character: the character would end at byte 1025, so it goes.
    auto text = juce::String::repeatedString ("a", 1023) + juce::String::fromUTF8 ("\xc3\xa9") + "tail";
    auto out = encode (EngineString { text });

    LinkReader r (out);
    // The cut is at 1023 and not 1024: the byte that becomes free is not filled from "tail",
    // because the text ends at the first character that does not fit.
    EXPECT_EQ (r.readInt16(), 1023);
    EXPECT_EQ (out.size(), 2u + 1023u);

    auto exact = juce::String::repeatedString ("b", 1024);
    // Exactly 1024 bytes still fit whole; one more ASCII character is cut and leaves the same
    // text.
    EXPECT_EQ (EngineString::limit (exact), exact);
    EXPECT_EQ (EngineString::limit (exact + "c"), exact);
}

TEST (LinkGoldenBytes, HandOffFile)
{
    HandOffFile h;
    h.sampleRate = 48000.0;
    h.hostInfo = "1.0.4 12/16/26-04/S3";
    h.windowFlags = HandOffFile::onTopFlag;
    h.windowX = -5;
    h.windowY = 300;
    h.isStandalone = true;

    auto bytes = encode (h);
    // Three zero bytes, 48000.0 as a double, the host info ended by a zero byte instead of led by
    // a count, then flags 2, x -5 (fbff), y 300 (2c01) and the standalone byte.
    EXPECT_EQ (bytes, hex ("000000" "000000000070e740" "312e302e342031322f31362f32362d30342f5333" "00"
                           "0200" "fbff" "2c01" "01"));

    HandOffFile back;
    EXPECT_TRUE (decode (bytes, back));
    EXPECT_EQ (back.sampleRate, 48000.0);
    EXPECT_EQ (back.hostInfo, h.hostInfo);
    EXPECT_EQ (back.windowFlags, 2);
    EXPECT_EQ (back.windowX, -5);
    EXPECT_EQ (back.windowY, 300);
    EXPECT_TRUE (back.isStandalone);
}

TEST (LinkGoldenBytes, ShortOrMissingHandOffFileKeeps44100)
{
    HandOffFile h;
    h.sampleRate = 96000.0;
    h.hostInfo = "x";
    auto bytes = encode (h);

    // Three bytes and the 8-byte rate make 11, so 10 cuts into the rate and 11 just completes it.
    // At 13 the text "x" and its zero byte are there too, but the window fields are missing.
    const size_t lengths[] = { 0, 3, 10, 11, 13 };
    for (auto len : lengths)
    {
        HandOffFile back;
        EXPECT_FALSE (decode (bytes, back, len)) << len;
        // The rate is kept as soon as it has been read, even though the read as a whole fails
        // later. A caller that ignores the result still gets a usable rate.
        EXPECT_EQ (back.sampleRate, len >= 11 ? 96000.0 : 44100.0) << len;
        EXPECT_FALSE (back.isStandalone);
    }

    // A rate that is not a rate is ignored too.
    HandOffFile bad;
    bad.sampleRate = -1;
    HandOffFile badBack;
    // The read succeeds here, unlike with a short file: a bad rate is passed over and the default
    // stays.
    EXPECT_TRUE (decode (encode (bad), badBack));
    EXPECT_EQ (badBack.sampleRate, 44100.0);

    // readFrom has no result to test; a missing file shows only as default values.
    EXPECT_EQ (HandOffFile::readFrom (juce::File ("/nonexistent/RD1.dat")).sampleRate, 44100.0);
}

TEST (LinkGoldenBytes, HostInfoTags)
{
    // JUCE counts months from 0, so 11 is the 12 in the text. The last argument makes this local
    // time, so the expected hour is the same in each time zone.
    juce::Time t (2026, 11, 16, 4, 43, 0, 0, true);
    // The second argument adds /ST and the third adds /S3; with neither set the text ends at the
    // hour.
    EXPECT_EQ (HandOffFile::makeHostInfo (t, false, false), "1.0.4 12/16/26-04");
    EXPECT_EQ (HandOffFile::makeHostInfo (t, true, false), "1.0.4 12/16/26-04/ST");
    EXPECT_EQ (HandOffFile::makeHostInfo (t, false, true), "1.0.4 12/16/26-04/S3");
}

TEST (LinkGoldenBytes, BlockMessageEmptyAndWithEverything)
{
    juce::AudioBuffer<float> silent (2, 4);
    silent.clear();
    HostPositionRecord pos;

    {
        BlockMessage silentMessage;
        // An all-zero buffer is recognised as silence: hasAudio stays false and the 2 x 4 floats
        // are not sent, only their dimensions.
        silentMessage.setInput (silent, 2, 0, 4);
        silentMessage.position = pos;
        auto out = encode (silentMessage);
        // Both window requests at -1, no changes, 4 samples, 2 channels, no audio and no MIDI
        // bytes: 12 bytes, after which the position follows.
        Bytes expected = hex ("ffff" "ffff" "0000" "0400" "02" "00" "0000");
        Bytes posBytes;
        LinkWriter pw (posBytes);
        pos.write (pw);
        expected.insert (expected.end(), posBytes.begin(), posBytes.end());
        EXPECT_EQ (out, expected);

        // 12 bytes of fields and 88 of position make 100. wireSize has to agree with what write
        // really produces.
        EXPECT_EQ (out.size(), BlockMessage::wireSize (2, 4, false, 0, 0));

        BlockMessage m;
        ASSERT_TRUE (decode (out, m));
        EXPECT_EQ (m.numSamples, 4);
        EXPECT_EQ (m.numChannels, 2);
        EXPECT_FALSE (m.hasAudio);
        EXPECT_EQ (m.changes.count, 0);
    }

    juce::AudioBuffer<float> audio (2, 2);
    audio.setSample (0, 0, 1.0f);
    audio.setSample (0, 1, -0.5f);
    audio.setSample (1, 0, 0.25f);
    audio.setSample (1, 1, 0.0f);
    EngineParamChange changes[] = { { 0.5f, 7 }, { 1.0f, 5999 } };
    // One event: position 1 as an int32, length 3 as an int16, then the note-on. That is 9 bytes,
    // which is the MIDI count in the expected hex.
    const uint8_t midi[] = { 1, 0, 0, 0, 3, 0, 0x90, 60, 100 };

    BlockMessage full;
    full.windowXRequest = 10;
    full.windowYRequest = 20;
    full.changes.records = changes;
    full.changes.count = 2;
    full.setInput (audio, 2, 0, 2);
    full.midi = { midi, sizeof (midi) };
    full.position = pos;
    auto out = encode (full);
    // Each change travels as its value and then its index; 5999 is 6f170000. The audio goes
    // channel by channel, not interleaved: 1.0 and -0.5 of the first, then 0.25 and 0.0 of the
    // second.
    auto head = hex ("0a00" "1400" "0200" "0000003f" "07000000" "0000803f" "6f170000" "0200" "02" "01"
                     "0000803f" "000000bf" "0000803e" "00000000" "0900" "010000000300903c64");
    // Stops the test if the message is too short, because the next line forms an iterator that far
    // into it.
    ASSERT_GE (out.size(), head.size());
    EXPECT_EQ (Bytes (out.begin(), out.begin() + (long) head.size()), head);
    EXPECT_EQ (out.size(), head.size() + HostPositionRecord::wireSize);
    // The head has 53 bytes, so with the 88 of the position the message has 141.
    EXPECT_EQ (out.size(), BlockMessage::wireSize (2, 2, true, 2, sizeof (midi)));

    BlockMessage m;
    ASSERT_TRUE (decode (out, m));
    EXPECT_EQ (m.windowXRequest, 10);
    EXPECT_TRUE (m.changes[1] == (EngineParamChange { 1.0f, 5999 }));
    // copyChannel fills one float per sample of the message, so this array needs room for 2.
    float ch[2];
    m.copyChannel (0, ch);
    EXPECT_EQ (ch[1], -0.5f);
    EXPECT_EQ (m.midi.numBytes, sizeof (midi));
}

TEST (LinkGoldenBytes, MalformedBlockMessagesAreRefused)
{
    juce::AudioBuffer<float> audio (1, 2);
    audio.setSample (0, 0, 0.5f);
    HostPositionRecord pos;
    const uint8_t midi[] = { 0, 0, 0, 0, 1, 0, 0xf8 };
    BlockMessage message;
    message.setInput (audio, 1, 0, 2);
    message.midi = { midi, sizeof (midi) };
    message.position = pos;
    const auto good = encode (message);

    BlockMessage m;
    // The undamaged message has to decode first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE (decode (good, m));

    struct Damage { const char* what; size_t offset; uint8_t lo, hi; };
    // Offsets for 1 channel and 2 samples: the change count is at 4, the sample count at 6,
    // channels and audio flag at 8 and 9, 8 bytes of audio from 10, the MIDI count at 18, the
    // event's position at 20 and its length at 24. A change count of 16 would need 128 bytes, but
    // only 109 follow it. These offsets move if the message's layout or the sample message
    // changes.
    const Damage cases[] = {
        { "negative change count", 4, 0xff, 0xff },
        { "change count past the end", 4, 0x10, 0x00 },
        { "negative sample count", 6, 0xfe, 0xff },
        { "negative MIDI count", 18, 0xff, 0xff },
        { "MIDI event of length 0", 24, 0x00, 0x00 },
    };

    for (auto& c : cases)
    {
        // A fresh copy for each case, so that one damaged field at a time is tested.
        auto bad = good;
        bad[c.offset] = c.lo;
        bad[c.offset + 1] = c.hi;
        EXPECT_FALSE (decode (bad, m)) << c.what;
    }

    // The message has 115 bytes and the last cut is at 112, so each length tried is short; steps
    // of 7 land in different fields.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE (decode (good, m, cut)) << "cut at " << cut;

    auto extra = good;
    extra.push_back (0);
    EXPECT_FALSE (decode (extra, m)) << "trailing byte";
}

TEST (LinkGoldenBytes, BlockReply)
{
    juce::AudioBuffer<float> out (2, 1);
    out.setSample (0, 0, 0.5f);
    out.setSample (1, 0, -1.0f);
    EngineParamChange changes[] = { { 0.25f, 3 } };

    BlockReply reply;
    reply.output = &out;
    reply.numChannels = 2;
    reply.numSamples = 1;
    reply.changes.records = changes;
    reply.changes.count = 1;
    reply.flags = EngineReplyFlags::updateHostDisplay;
    auto bytes = encode (reply);
    // A zero int16, the samples 0.5 and -1.0, one change with value 0.25 and index 3, the flags 4,
    // and two more zero int16 fields: 26 bytes. Neither the channel nor the sample count is in
    // there.
    EXPECT_EQ (bytes, hex ("0000" "0000003f" "000080bf" "0100" "0000803e" "03000000" "0400" "0000" "0000"));
    EXPECT_EQ (bytes.size(), BlockReply::wireSize (2, 1, 1, 0));

    // The reply does not say how much audio it holds, so the reader has to set both numbers before
    // it reads, and they must match what the sender used.
    auto readAs = [&] (int channels, int samples, size_t length, BlockReply& r)
    {
        r.numChannels = channels;
        r.numSamples = samples;
        return decode (bytes, r, length);
    };

    BlockReply r;
    ASSERT_TRUE (readAs (2, 1, bytes.size(), r));
    EXPECT_EQ (r.flags, 4);
    EXPECT_TRUE (r.changes[0] == (EngineParamChange { 0.25f, 3 }));
    // With one channel too few, the bytes of the second sample are taken for the fields after the
    // audio, and the record no longer ends where the bytes do.
    EXPECT_FALSE (readAs (1, 1, bytes.size(), r));
    EXPECT_FALSE (readAs (2, 1, bytes.size() - 1, r));

    // numSamples 0: no audio at all.
    BlockReply empty;
    empty.output = &out;
    empty.numChannels = 2;
    EXPECT_EQ (encode (empty), hex ("0000" "0000" "0000" "0000" "0000"));
}

TEST (LinkGoldenBytes, RemoteInputEvents)
{
    RemoteInputEvent e;
    e.x = 100;
    e.y = -2;
    e.buttonFlags = RemoteInputEvent::leftButton | RemoteInputEvent::shift;
    e.type = RemoteInputEvent::mouseDrag;

    Bytes bytes;
    LinkWriter w (bytes);
    e.write (w);
    // 100 is 0x64 and -2 is feff; the flags are leftButton (1) and shift (8) in one byte, 09, and
    // the type follows as 03.
    EXPECT_EQ (bytes, hex ("6400" "feff" "09" "03" "00" "00"));

    auto key = RemoteInputEvent::forKey (0x12345678, RemoteInputEvent::leftButton, 'a');
    EXPECT_EQ (key.getKeyCode(), 0x12345678);
    Bytes keyBytes;
    LinkWriter kw (keyBytes);
    key.write (kw);
    // The low half 0x5678 travels in x and the high half 0x1234 in y, each little-endian. Then
    // come the flags, the key type 08 and the character 'a' as 61.
    EXPECT_EQ (keyBytes, hex ("7856" "3412" "01" "08" "61" "00"));

    LinkReader r (keyBytes);
    RemoteInputEvent back;
    ASSERT_TRUE (back.read (r));
    EXPECT_TRUE (back == key);
}

TEST (LinkGoldenBytes, MidiEventBytesValidation)
{
    struct Case { const char* what; const char* bytes; bool valid; };
    // Each event is a 4-byte position, a 2-byte length and that many bytes. The events have to use
    // up the block exactly, with positions of 0 or more that do not go backwards: 0 then 5 passes,
    // 5 then 0 does not.
    const Case cases[] = {
        { "empty", "", true },
        { "one note", "00000000" "0300" "903c64", true },
        { "two in order", "00000000" "0100" "f8" "05000000" "0100" "f8", true },
        { "out of order", "05000000" "0100" "f8" "00000000" "0100" "f8", false },
        { "negative position", "ffffffff" "0100" "f8", false },
        { "zero length", "00000000" "0000", false },
        { "length past the end", "00000000" "0400" "903c64", false },
        { "leftover bytes", "00000000" "0100" "f8" "00", false },
    };

    for (auto& c : cases)
    {
        auto bytes = hex (c.bytes);
        EXPECT_EQ (MidiEventBytes::isValid (bytes.data(), bytes.size()), c.valid) << c.what;

        // With its count in front, as it travels.
        Bytes counted;
        LinkWriter w (counted);
        w.writeInt16 ((int16_t) bytes.size());
        w.writeBytes (bytes.data(), bytes.size());
        MidiEventBytes events;
        EXPECT_EQ (decode (counted, events), c.valid) << c.what;
        // What was accepted has to be written again as the same bytes, count included.
        if (c.valid)
            EXPECT_EQ (encode (events), counted) << c.what;
    }
}

TEST (LinkGoldenBytes, MidiWriteFiltersAndCaps)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 120, 0), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 2);

    Bytes bytes;
    LinkWriter w (bytes);
    // The function returns true for an event to keep, and 1000 is the room in bytes. The
    // controller event at position 1 is left out.
    auto n = MidiEventBytes::appendEvents (w, midi, 1000, [] (const juce::MidiMessageMetadata& m)
    {
        return ! m.getMessage().isController();
    });
    // Two notes of 4 + 2 + 3 bytes each. The return value counts bytes, not events.
    EXPECT_EQ (n, 18u);
    EXPECT_EQ (bytes, hex ("00000000" "0300" "903c64" "02000000" "0300" "803c00"));

    Bytes capped;
    LinkWriter cw (capped);
    // The first event takes 9 of the 17 bytes, and the 8 that are left cannot hold a second one of
    // 9.
    EXPECT_EQ (MidiEventBytes::appendEvents (cw, midi, 17), 9u);   // whole events only
}

TEST (LinkGoldenBytes, PrepareMessage)
{
    auto bytes = encode (PrepareMessage (48000.0, 512));
    // The message's type byte 0d comes first, then the rate as a double and 512 as an int16, which
    // is 0002.
    EXPECT_EQ (bytes, hex ("0d" "000000000070e740" "0002"));
    // wireSize does not count the type byte, hence the 1.
    EXPECT_EQ (bytes.size(), 1 + PrepareMessage::wireSize);

    PrepareMessage m;
    // The receiver reads the type byte itself before it picks the record, so read() expects only
    // the fields after it.
    EXPECT_TRUE (decode (Bytes (bytes.begin() + 1, bytes.end()), m));
    EXPECT_TRUE (m.isUsable());
    EXPECT_EQ (m.sampleRate, 48000.0);
    EXPECT_EQ (m.blockSize, 512);
    EXPECT_FALSE (decode (Bytes (bytes.begin() + 1, bytes.end() - 1), m)) << "short fields";

    struct Case { double rate; int size; bool accepted; };
    // A zero or negative size or rate, or a NaN, still decodes; only isUsable() turns it down. A
    // receiver therefore has to ask both.
    const Case cases[] = { { 44100.0, 0, false }, { 0.0, 64, false }, { -1.0, 64, false },
                           { std::numeric_limits<double>::quiet_NaN(), 64, false }, { 96000.0, 100000, true } };
    for (auto& c : cases)
    {
        auto b = encode (PrepareMessage (c.rate, c.size));
        ASSERT_TRUE (decode (Bytes (b.begin() + 1, b.end()), m));
        EXPECT_EQ (m.isUsable(), c.accepted) << c.rate << " " << c.size;
    }
    // m still holds the last case of the loop, so the 100000 entry has to stay last in the table.
    EXPECT_EQ (m.blockSize, 32767) << "a block size too large for the field is sent as the largest it can say";
}

TEST (LinkGoldenBytes, SnapshotIsProgramNamesThenValueNameAndLabelPerParameter)
{
    EngineSnapshot snapshot;
    snapshot.currentProgram = 2;
    snapshot.programNames.add ("A");
    snapshot.programNames.add (juce::String (juce::CharPointer_UTF8 ("B\xc3\xa9")));
    snapshot.parameters.push_back ({ 0.5f, "Vol", "dB" });

    const auto golden = hex ("0200" "0200" "0100" "41" "0300" "42c3a9" "0100" "0000003f" "0300" "566f6c" "0200" "6442");
    EXPECT_EQ (encode (snapshot), golden);

    EngineSnapshot read;
    // readBlock gets the exact length of the record and has to use all of it, which the cases
    // below rely on.
    ASSERT_TRUE (read.readBlock (golden.data(), golden.size()));
    EXPECT_EQ (read.currentProgram, 2);
    EXPECT_EQ (read.programNames, snapshot.programNames);
    EXPECT_EQ (read.parameters, snapshot.parameters);

    // Each way a block can be wrong: short anywhere, a count outside its range, bytes left over.
    for (size_t length = 0; length < golden.size(); ++length)
        EXPECT_FALSE (read.readBlock (golden.data(), length)) << length;

    struct Case { const char* what; const char* bytes; };
    // 0104 is 1025, one more than the 1024 bytes a link text may have, and 7117 is 6001. The
    // negative count is ffff, which is -1.
    for (auto c : { Case { "negative program count", "0000" "ffff" },
                    Case { "program count past the limit", "0000" "0104" },
                    Case { "parameter count past the limit", "0000" "0000" "7117" },
                    Case { "text longer than a link text", "0000" "0100" "0104" } })
    {
        const auto bytes = hex (c.bytes);
        EXPECT_FALSE (read.readBlock (bytes.data(), bytes.size())) << c.what;
    }

    auto longer = golden;
    longer.push_back (0);
    EXPECT_FALSE (read.readBlock (longer.data(), longer.size())) << "a byte after the record";
}

// Every message of the shell–engine link against bytes written out by hand, so both ends stay compatible
// with each other and with builds of other widths.
#include "BlockMessage.h"
#include "EngineProtocol.h"
#include "EngineString.h"
#include "HandOffFile.h"
#include "HostPositionRecord.h"
#include "LinkBytes.h"
#include "MidiEventBytes.h"
#include "PrepareMessage.h"
#include "RemoteInputEvent.h"

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

namespace
{
    Bytes hex (const char* text)
    {
        Bytes out;
        juce::MemoryBlock mb;
        mb.loadFromHexString (text);
        out.assign ((const uint8_t*) mb.getData(), (const uint8_t*) mb.getData() + mb.getSize());
        return out;
    }

    HostPositionRecord samplePosition()
    {
        HostPositionRecord p;
        p.bpm = 120.0;
        p.timeSigNumerator = 3;
        p.timeSigDenominator = 4;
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

    LinkReader shortReader (out.data(), 87);
    HostPositionRecord untouched;
    EXPECT_FALSE (untouched.read (shortReader));
    EXPECT_EQ (untouched.bpm, 120.0);
}

TEST (LinkGoldenBytes, HostPositionSurvivesTheFrameworksRecord)
{
    auto info = samplePosition().toPositionInfo();
    EXPECT_TRUE (HostPositionRecord::fromPositionInfo (info) == samplePosition());

    // A host that gives nothing: the defaults the engine starts with.
    auto empty = HostPositionRecord::fromPositionInfo ({});
    EXPECT_EQ (empty.bpm, 120.0);
    EXPECT_EQ (empty.frameRate, 4);
}

TEST (LinkGoldenBytes, EngineStrings)
{
    struct Case { juce::String text; const char* bytes; };
    const Case cases[] = {
        { "", "0000" },
        { "Cutoff", "0600" "4375746f6666" },
        { juce::String::fromUTF8 ("d\xc3\xa9"), "0300" "64c3a9" },
    };

    for (auto& c : cases)
    {
        Bytes out;
        LinkWriter w (out);
        EngineString::write (w, c.text);
        EXPECT_EQ (out, hex (c.bytes)) << c.text;
    }
}

TEST (LinkGoldenBytes, LongTextsAreCutAtACharacterBoundary)
{
    // 1023 ASCII bytes then a two-byte character: the character would end at byte 1025, so it goes.
    auto text = juce::String::repeatedString ("a", 1023) + juce::String::fromUTF8 ("\xc3\xa9") + "tail";
    Bytes out;
    LinkWriter w (out);
    EngineString::write (w, text);

    LinkReader r (out);
    EXPECT_EQ (r.readInt16(), 1023);
    EXPECT_EQ (out.size(), 2u + 1023u);

    auto exact = juce::String::repeatedString ("b", 1024);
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

    auto bytes = h.encode();
    EXPECT_EQ (bytes, hex ("000000" "000000000070e740" "312e302e342031322f31362f32362d30342f5333" "00"
                           "0200" "fbff" "2c01" "01"));

    auto back = HandOffFile::decode (bytes.data(), bytes.size());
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
    auto bytes = h.encode();

    const size_t lengths[] = { 0, 3, 10, 11, 13 };
    for (auto len : lengths)
    {
        auto back = HandOffFile::decode (bytes.data(), len);
        EXPECT_EQ (back.sampleRate, len >= 11 ? 96000.0 : 44100.0) << len;
        EXPECT_FALSE (back.isStandalone);
    }

    // A rate that is not a rate is ignored too.
    HandOffFile bad;
    bad.sampleRate = -1;
    auto badBytes = bad.encode();
    EXPECT_EQ (HandOffFile::decode (badBytes.data(), badBytes.size()).sampleRate, 44100.0);

    EXPECT_EQ (HandOffFile::readFrom (juce::File ("/nonexistent/RD1.dat")).sampleRate, 44100.0);
}

TEST (LinkGoldenBytes, HostInfoTags)
{
    juce::Time t (2026, 11, 16, 4, 43, 0, 0, true);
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
        Bytes out;
        LinkWriter w (out);
        BlockMessage::write (w, -1, -1, nullptr, 0, silent, 2, 0, 4, nullptr, 0, pos);
        Bytes expected = hex ("ffff" "ffff" "0000" "0400" "02" "00" "0000");
        Bytes posBytes;
        LinkWriter pw (posBytes);
        pos.write (pw);
        expected.insert (expected.end(), posBytes.begin(), posBytes.end());
        EXPECT_EQ (out, expected);

        BlockMessage m;
        ASSERT_TRUE (m.parse (out.data(), out.size()));
        EXPECT_EQ (m.numSamples, 4);
        EXPECT_EQ (m.numChannels, 2);
        EXPECT_FALSE (m.hasAudio);
        EXPECT_EQ (m.numChanges, 0);
    }

    juce::AudioBuffer<float> audio (2, 2);
    audio.setSample (0, 0, 1.0f);
    audio.setSample (0, 1, -0.5f);
    audio.setSample (1, 0, 0.25f);
    audio.setSample (1, 1, 0.0f);
    EngineParamChange changes[] = { { 0.5f, 7 }, { 1.0f, 5999 } };
    const uint8_t midi[] = { 1, 0, 0, 0, 3, 0, 0x90, 60, 100 };

    Bytes out;
    LinkWriter w (out);
    BlockMessage::write (w, 10, 20, changes, 2, audio, 2, 0, 2, midi, sizeof (midi), pos);
    auto head = hex ("0a00" "1400" "0200" "0000003f" "07000000" "0000803f" "6f170000" "0200" "02" "01"
                     "0000803f" "000000bf" "0000803e" "00000000" "0900" "010000000300903c64");
    ASSERT_GE (out.size(), head.size());
    EXPECT_EQ (Bytes (out.begin(), out.begin() + (long) head.size()), head);
    EXPECT_EQ (out.size(), head.size() + HostPositionRecord::wireSize);

    BlockMessage m;
    ASSERT_TRUE (m.parse (out.data(), out.size()));
    EXPECT_EQ (m.windowXRequest, 10);
    EXPECT_TRUE (m.getChange (1) == (EngineParamChange { 1.0f, 5999 }));
    float ch[2];
    m.copyChannel (0, ch);
    EXPECT_EQ (ch[1], -0.5f);
    EXPECT_EQ (m.numMidiBytes, sizeof (midi));
}

TEST (LinkGoldenBytes, MalformedBlockMessagesAreRefused)
{
    juce::AudioBuffer<float> audio (1, 2);
    audio.setSample (0, 0, 0.5f);
    HostPositionRecord pos;
    Bytes good;
    LinkWriter w (good);
    const uint8_t midi[] = { 0, 0, 0, 0, 1, 0, 0xf8 };
    BlockMessage::write (w, -1, -1, nullptr, 0, audio, 1, 0, 2, midi, sizeof (midi), pos);

    BlockMessage m;
    ASSERT_TRUE (m.parse (good.data(), good.size()));

    struct Damage { const char* what; size_t offset; uint8_t lo, hi; };
    const Damage cases[] = {
        { "negative change count", 4, 0xff, 0xff },
        { "change count past the end", 4, 0x10, 0x00 },
        { "negative sample count", 6, 0xfe, 0xff },
        { "negative MIDI count", 18, 0xff, 0xff },
        { "MIDI event of length 0", 24, 0x00, 0x00 },
    };

    for (auto& c : cases)
    {
        auto bad = good;
        bad[c.offset] = c.lo;
        bad[c.offset + 1] = c.hi;
        EXPECT_FALSE (m.parse (bad.data(), bad.size())) << c.what;
    }

    for (size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE (m.parse (good.data(), cut)) << "cut at " << cut;

    auto extra = good;
    extra.push_back (0);
    EXPECT_FALSE (m.parse (extra.data(), extra.size())) << "trailing byte";
}

TEST (LinkGoldenBytes, BlockReply)
{
    juce::AudioBuffer<float> out (2, 1);
    out.setSample (0, 0, 0.5f);
    out.setSample (1, 0, -1.0f);
    EngineParamChange changes[] = { { 0.25f, 3 } };

    Bytes bytes;
    LinkWriter w (bytes);
    BlockReply::write (w, nullptr, 0, out, 2, 1, changes, 1, EngineReplyFlags::updateHostDisplay, 0, 0);
    EXPECT_EQ (bytes, hex ("0000" "0000003f" "000080bf" "0100" "0000803e" "03000000" "0400" "0000" "0000"));

    BlockReply r;
    ASSERT_TRUE (r.parse (bytes.data(), bytes.size(), 2, 1));
    EXPECT_EQ (r.flags, 4);
    EXPECT_TRUE (r.getChange (0) == (EngineParamChange { 0.25f, 3 }));
    EXPECT_FALSE (r.parse (bytes.data(), bytes.size(), 1, 1));
    EXPECT_FALSE (r.parse (bytes.data(), bytes.size() - 1, 2, 1));

    // numSamples 0: no audio at all.
    Bytes empty;
    LinkWriter we (empty);
    BlockReply::write (we, nullptr, 0, out, 2, 0, nullptr, 0, 0, 0, 0);
    EXPECT_EQ (empty, hex ("0000" "0000" "0000" "0000" "0000"));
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
    EXPECT_EQ (bytes, hex ("6400" "feff" "09" "03" "00" "00"));

    auto key = RemoteInputEvent::forKey (0x12345678, RemoteInputEvent::leftButton, 'a');
    EXPECT_EQ (key.getKeyCode(), 0x12345678);
    Bytes keyBytes;
    LinkWriter kw (keyBytes);
    key.write (kw);
    EXPECT_EQ (keyBytes, hex ("7856" "3412" "01" "08" "61" "00"));

    LinkReader r (keyBytes);
    RemoteInputEvent back;
    ASSERT_TRUE (back.read (r));
    EXPECT_TRUE (back == key);
}

TEST (LinkGoldenBytes, MidiEventBytesValidation)
{
    struct Case { const char* what; const char* bytes; bool valid; };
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

        juce::MidiBuffer midi;
        EXPECT_EQ (MidiEventBytes::readInto (midi, bytes.data(), bytes.size()), c.valid) << c.what;
        if (! c.valid)
            EXPECT_TRUE (midi.isEmpty()) << c.what;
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
    auto n = MidiEventBytes::write (w, midi, 1000, [] (const juce::MidiMessageMetadata& m)
    {
        return ! m.getMessage().isController();
    });
    EXPECT_EQ (n, 18u);
    EXPECT_EQ (bytes, hex ("00000000" "0300" "903c64" "02000000" "0300" "803c00"));

    Bytes capped;
    LinkWriter cw (capped);
    EXPECT_EQ (MidiEventBytes::write (cw, midi, 17), 9u);   // whole events only
}

TEST (LinkGoldenBytes, PrepareMessage)
{
    Bytes bytes;
    LinkWriter w (bytes);
    PrepareMessage::write (w, 48000.0, 512);
    EXPECT_EQ (bytes, hex ("0d" "000000000070e740" "0002"));

    PrepareMessage m;
    EXPECT_TRUE (m.parseFields (bytes.data() + 1));
    EXPECT_EQ (m.sampleRate, 48000.0);
    EXPECT_EQ (m.blockSize, 512);

    struct Case { double rate; int size; bool accepted; };
    const Case cases[] = { { 44100.0, 0, false }, { 0.0, 64, false }, { -1.0, 64, false },
                           { std::numeric_limits<double>::quiet_NaN(), 64, false }, { 96000.0, 100000, true } };
    for (auto& c : cases)
    {
        Bytes b;
        LinkWriter cw (b);
        PrepareMessage::write (cw, c.rate, c.size);
        EXPECT_EQ (m.parseFields (b.data() + 1), c.accepted) << c.rate << " " << c.size;
    }
    EXPECT_EQ (m.blockSize, 32767) << "a block size too large for the field is sent as the largest it can say";
}

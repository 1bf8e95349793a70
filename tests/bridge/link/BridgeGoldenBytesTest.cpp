// Every record and frame of the proxy–bridge link against bytes written out by hand, so both ends (and
// builds of other widths) stay compatible.
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgeLaunchArguments.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "bridge/link/BridgeProtocol.h"
#include "bridge/link/BridgeState.h"
#include "bridge/link/BridgeZlib.h"
#include "BridgeTestBytes.h"

#include <gtest/gtest.h>

using namespace BridgeTestBytes;

namespace
{
    // Collects everything a callback puts through a LinkWriter, so that a test compares a whole
    // message, with its field order and widths, and not single values.
    template <typename Write>
    Bytes written (Write write)
    {
        Bytes out;
        LinkWriter w (out);
        write (w);
        return out;
    }

    // The length comes from the left list alone, so both lists must be equally long; a longer
    // right one would be copied past the end of its channel.
    juce::AudioBuffer<float> stereo (std::initializer_list<float> left, std::initializer_list<float> right)
    {
        juce::AudioBuffer<float> b (2, (int) left.size());
        std::copy (left.begin(), left.end(), b.getWritePointer (0));
        std::copy (right.begin(), right.end(), b.getWritePointer (1));
        return b;
    }
}

TEST (BridgeGoldenBytes, PrepareMessage)
{
    BridgePrepareMessage n;
    n.sampleRate = 48000.0;
    n.blockSize = 512;
    const auto bytes = written ([&] (LinkWriter& w) { n.write (w); });
    // The type byte 'N' comes first, then the rate as a little-endian double (48000.0 is
    // 0x40e7700000000000) and the block size as a 64-bit integer (512 is 0x200).
    EXPECT_EQ (bytes, hex ("4e" "000000000070e740" "0002000000000000"));

    BridgePrepareMessage back;
    // The record is read from its second byte on, because the receiver takes the type byte first
    // to decide which record follows.
    EXPECT_TRUE (readsWhole (Bytes (bytes.begin() + 1, bytes.end()), [&] (auto& f) { return back.receive (f); }));
    EXPECT_EQ (back.sampleRate, 48000.0);
    EXPECT_EQ (back.getBlockSize(), 512);

    // Only the low 32 bits count as the block size.
    back.blockSize = ((int64_t) 7 << 32) | 256;
    EXPECT_EQ (back.getBlockSize(), 256);
}

TEST (BridgeGoldenBytes, BlockMessageWithChangesAudioMidiAndPosition)
{
    auto audio = stereo ({ 1.0f, -1.0f }, { 0.25f, 0.0f });
    juce::MidiBuffer midi;
    const uint8_t noteOn[] = { 0x90, 0x3c, 0x64 };
    midi.addEvent (noteOn, 3, 1);

    BridgeBlockMessage m;
    m.changes = { { 0.5f, 3 } };
    m.numSamples = 2;
    m.numChannels = 2;
    m.bpm = 120.0;
    m.ppqPosition = 2.0;
    m.isPlaying = true;
    const auto bytes = written ([&] (LinkWriter& w) { m.write (w, audio, midi); });

    // In order: type 'M'; one change (value 0.5, index 3); 2 samples, 2 channels, audio flag 1;
    // the samples one whole channel after the other; the MIDI part; tempo 120.0, position 2.0 and
    // the playing flag. The MIDI length of 9 counts bytes, not events: 4 for the sample position,
    // 2 for the event's length and 3 for the note-on.
    EXPECT_EQ (bytes, hex ("4d" "0100" "0000003f" "03000000" "0200" "02" "01"
                           "0000803f" "000080bf" "0000803e" "00000000"
                           "0900" "01000000" "0300" "903c64"
                           "0000000000005e40" "0000000000000040" "01"));

    BridgeBlockMessage back;
    juce::AudioBuffer<float> received;
    juce::MidiBuffer receivedMidi;
    // The buffers start out empty, so receive has to give the audio its size from the counts in
    // the message.
    ASSERT_TRUE (readsWhole (Bytes (bytes.begin() + 1, bytes.end()),
                             [&] (auto& f) { return back.receive (f, received, receivedMidi); }));
    ASSERT_EQ (back.changes.size(), 1u);
    EXPECT_TRUE (back.changes[0] == (BridgeParamChange { 0.5f, 3 }));
    EXPECT_EQ (received.getNumChannels(), 2);
    EXPECT_EQ (received.getSample (0, 1), -1.0f);
    EXPECT_EQ (received.getSample (1, 0), 0.25f);
    EXPECT_EQ (receivedMidi.getNumEvents(), 1);
    EXPECT_EQ ((*receivedMidi.begin()).samplePosition, 1);
    EXPECT_EQ (back.ppqPosition, 2.0);
    EXPECT_TRUE (back.isPlaying);
}

TEST (BridgeGoldenBytes, SilentAndEmptyBlocksCarryNoAudio)
{
    // The tempo is not set in any of these cases, so the 120.0 in the expected bytes
    // (0x405e000000000000) is the record's default. The sample and channel counts are sent even
    // when no audio follows.
    struct Case { const char* name; int numSamples; bool markedClear; const char* bytes; };
    const Case cases[] = {
        // All zero: hasAudio 0 and no samples.
        { "silent", 3, false, "4d" "0000" "0300" "02" "00" "0000" "0000000000005e40" "0000000000000000" "00" },
        // A buffer marked clear counts as silent without looking at it.
        { "marked clear", 3, true, "4d" "0000" "0300" "02" "00" "0000" "0000000000005e40" "0000000000000000" "00" },
        { "no samples", 0, false, "4d" "0000" "0000" "02" "00" "0000" "0000000000005e40" "0000000000000000" "00" },
    };

    for (auto& c : cases)
    {
        // The buffer keeps at least one sample so that the write to sample 0 below is valid in the
        // "no samples" case too. What is sent goes by the message's numSamples, not by the
        // buffer's length.
        juce::AudioBuffer<float> audio (2, juce::jmax (1, c.numSamples));
        audio.clear();
        if (! c.markedClear)
            audio.setSample (0, 0, 0.0f);   // written, so not marked clear
        BridgeBlockMessage m;
        m.numSamples = c.numSamples;
        m.numChannels = 2;
        EXPECT_EQ (written ([&] (LinkWriter& w) { m.write (w, audio, {}); }), hex (c.bytes)) << c.name;
        // The flag is not an input: write works it out from the audio, as the 01 in the message of
        // the test before shows, where nobody set it either.
        EXPECT_FALSE (m.hasAudio) << c.name;
    }
}

TEST (BridgeGoldenBytes, BlockReplyAudioThenChanges)
{
    BridgeBlockReply reply;
    reply.numChannels = 2;
    reply.numSamples = 1;
    reply.changes = { { 1.0f, 7 }, { 0.0f, -1 } };
    const auto bytes = written ([&] (LinkWriter& w) { reply.write (w, stereo ({ 0.5f }, { -2.0f })); });
    // The reply has no type byte and no sample or channel counts. It starts with the samples 0.5
    // and -2.0, then a 16-bit count of 2 and the changes as value and index; the index is signed,
    // so -1 goes as ffffffff.
    EXPECT_EQ (bytes, hex ("0000003f" "000000c0" "0200" "0000803f" "07000000" "00000000" "ffffffff"));

    BridgeBlockReply back;
    // The shape has to be set before receive, since the bytes do not tell where the audio ends and
    // the change list begins.
    back.numChannels = 2;
    back.numSamples = 1;
    ASSERT_TRUE (readsWhole (bytes, [&] (auto& f) { return back.receive (f); }));
    juce::AudioBuffer<float> host (2, 1);
    back.copyTo (host);
    EXPECT_EQ (host.getSample (1, 0), -2.0f);
    EXPECT_EQ (back.changes.size(), 2u);

    // A reply to a block of 0 samples is its change list alone.
    BridgeBlockReply empty;
    empty.numChannels = 2;
    EXPECT_EQ (written ([&] (LinkWriter& w) { empty.write (w, juce::AudioBuffer<float>()); }), hex ("0000"));
}

TEST (BridgeGoldenBytes, HandshakeFieldsAndNameBlock)
{
    BridgeHandshake h;
    h.capabilityFlags = BridgeProtocol::hasEditorBit | BridgeProtocol::acceptsMidiBit | BridgeProtocol::producesMidiBit;
    h.numParameters = 2;
    h.numPrograms = 1;
    h.parameterNames = { "Gain", "Pan" };
    h.parameterLabels = { "dB" };   // the second label is missing: it goes as an empty text
    h.programNames = { "Init" };
    const auto bytes = written ([&] (LinkWriter& w) { h.write (w); });

    ASSERT_GT (bytes.size(), 13u);
    // One byte of flags (the three bits together give 7), then 2 parameters and 1 program as
    // 16-bit counts. The next 8 bytes hold the length of the compressed names, so these begin at
    // offset 5 + 8 = 13.
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 5), hex ("07" "0200" "0100"));
    LinkReader sizeReader (bytes.data() + 5, 8);
    EXPECT_EQ ((size_t) sizeReader.readInt64(), bytes.size() - 13);
    EXPECT_EQ (bytes[13], 0x78);   // a zlib stream's header

    juce::MemoryBlock texts;
    // The names are compared after inflating, because different builds of zlib may compress the
    // same text to different bytes.
    ASSERT_TRUE (BridgeZlib::inflate (bytes.data() + 13, bytes.size() - 13, 1000, texts));
    // Each text ends in a zero byte. A parameter's name is followed directly by its label, and the
    // program names come last; the lone 00 after "Pan" is the missing label, which keeps "Init"
    // from being taken for it.
    EXPECT_EQ (bytesOf (texts), hex ("4761696e00" "644200" "50616e00" "00" "496e697400"));

    BridgeHandshake back;
    ASSERT_TRUE (readsWhole (bytes, [&] (auto& f) { return back.receive (f, {}); }));
    EXPECT_TRUE (back.hasEditor() && back.acceptsMidi() && back.producesMidi());
    EXPECT_EQ (back.parameterNames, juce::StringArray ({ "Gain", "Pan" }));
    EXPECT_EQ (back.parameterLabels, juce::StringArray ({ "dB", "" }));
    EXPECT_EQ (back.programNames, juce::StringArray ({ "Init" }));
}

TEST (BridgeGoldenBytes, HandshakeCountsAreUnsigned)
{
    // 0xffff parameters: read as 65535, not -1; the name block then holds too few names.
    const auto block = BridgeHandshake::makeNameBlock ({}, {}, {}, 0, 0);
    auto bytes = hex ("00" "ffff" "0000");
    LinkWriter w (bytes, true);
    w.writeInt64 ((int64_t) block.getSize());
    w.writeBytes (block.getData(), block.getSize());

    BridgeHandshake back;
    EXPECT_FALSE (readsWhole (bytes, [&] (auto& f) { return back.receive (f, {}); }));
    // The counts are stored before the names are checked, so they can be read even though receive
    // failed.
    EXPECT_EQ (back.numParameters, 65535);
    EXPECT_EQ (back.numPrograms, 0);
}

TEST (BridgeGoldenBytes, EveryCommandFrameStart)
{
    // The letters with an int16 argument carry it; every other letter goes alone.
    const char* withArgument = "79<@AJ";
    for (uint8_t letter = BridgeCommands::firstLetter; letter <= BridgeCommands::lastLetter; ++letter)
    {
        const auto c = (BridgeCommand) letter;
        EXPECT_EQ (BridgeCommands::infoFor (c).letter, c);
        // Each letter is given the argument -2, which is fe ff as a little-endian int16. A letter
        // that takes no argument must drop it, or the other end would read two stray bytes after
        // the command.
        const auto bytes = written ([&] (LinkWriter& w) { BridgeCommandFrame::writeStart (w, c, -2); });
        Bytes expected { '*', letter };
        // strchr would also find the terminating zero of the list, but the loop covers only
        // command letters.
        if (strchr (withArgument, (char) letter) != nullptr)
            expected.insert (expected.end(), { 0xfe, 0xff });
        EXPECT_EQ (bytes, expected) << (char) letter;
    }
    EXPECT_FALSE (BridgeCommands::isCommand ('3'));
    EXPECT_FALSE (BridgeCommands::isCommand ('L'));
    EXPECT_EQ (BridgeCommands::letterTimeOutMs (BridgeCommand::getState), 8000);
    EXPECT_EQ (BridgeCommands::letterTimeOutMs (BridgeCommand::getParameter), 2000);
}

TEST (BridgeGoldenBytes, TextAndStateResults)
{
    // The literal is split because the "c" of "cor" is itself a hex digit and would be read as
    // part of the escape before it.
    const auto text = juce::String::fromUTF8 ("d\xc3\xa9" "cor");
    const auto textBytes = written ([&] (LinkWriter& w) { BridgeCommandFrame::writeText (w, text); });
    // The length counts UTF-8 bytes, not characters: five characters, one of them two bytes long,
    // give 6.
    EXPECT_EQ (textBytes, hex ("0600" "64c3a9636f72"));
    juce::String back;
    EXPECT_TRUE (readsWhole (textBytes, [&] (auto& f) { return BridgeCommandFrame::receiveText (f, back, 0); }));
    EXPECT_EQ (back, text);

    // A long text is cut before a character that would not fit whole.
    const auto longText = juce::String::repeatedString ("a", 32766) + juce::String::fromUTF8 ("\xc3\xa9");
    const auto cut = written ([&] (LinkWriter& w) { BridgeCommandFrame::writeText (w, longText); });
    // The last character needs two bytes, and 32766 + 2 = 32768 is more than a signed 16-bit
    // length can hold. It is dropped whole, so the text stays valid UTF-8.
    EXPECT_EQ (cut.size(), 2u + 32766u);

    const auto state = written ([] (LinkWriter& w) { BridgeCommandFrame::writeState (w, "abc", 3); });
    // A state has a 64-bit length, unlike a text with its 16-bit one, followed by the raw bytes.
    EXPECT_EQ (state, hex ("0300000000000000" "616263"));
    juce::MemoryBlock stateBack;
    EXPECT_TRUE (readsWhole (state, [&] (auto& f) { return BridgeCommandFrame::receiveState (f, stateBack, 0); }));
    EXPECT_EQ (stateBack.toString(), "abc");
}

TEST (BridgeGoldenBytes, VersionedStateAndBlob)
{
    BridgeState s;
    s.learnList = { { 7, 2 } };
    s.pluginState.append ("xy", 2);
    s.oversamplingFactor = 4.0;
    s.currentProgram = 5;

    // After a four-byte tag come the number of learn entries (1) and the entry's two 32-bit
    // values, 7 and 2. Then follow the 64-bit size of the plug-in state with its bytes, the factor
    // 4.0 as a double and the program as a 64-bit integer.
    const auto versioned = hex ("7b56347d" "01000000" "07000000" "02000000" "0200000000000000" "7879"
                                "0000000000001040" "0500000000000000");
    EXPECT_EQ (bytesOf (s.toVersionedBytes()), versioned);

    const auto blob = bytesOf (s.toBlob());
    ASSERT_GT (blob.size(), 5u);
    EXPECT_EQ (Bytes (blob.begin(), blob.begin() + 4), hex ("5a495078"));
    juce::MemoryBlock body;
    // The prefix is three bytes long. The fourth byte compared above, 0x78, already belongs to the
    // zlib stream, so inflating starts at offset 3.
    ASSERT_TRUE (BridgeZlib::inflate (blob.data() + 3, blob.size() - 3, 1000, body));
    EXPECT_EQ (bytesOf (body), versioned);
}

TEST (BridgeGoldenBytes, LaunchArguments)
{
    BridgeLaunchArguments a;
    a.linkId = "1234";
    a.pluginPath = "/p/{x}.vst3/y";
    a.pluginUid = -5;
    a.hostSampleRate = 44100;
    a.dataFolder = "/data/";
    a.titleSuffix = BridgeProtocol::titleSuffixBridged;

    // Each argument is wrapped in braces, so braces inside the path are removed. A field that was
    // not set still goes as {}, which keeps the later arguments in their places.
    const juce::StringArray expected { "/bin/bridge", "{1234}", "{/p/x.vst3/y}", "{-5}", "{44100}", "{}",
                                       "{/data/}", "{Bridged}" };
    EXPECT_EQ (a.toArgumentList ("/bin/bridge"), expected);

    // The list read back starts at the link's identifier, without the path of the program itself.
    auto back = BridgeLaunchArguments::fromCommandLine ({ "{1234}", "{/p/x.vst3/y}", "{-5}", "{44100}", "{}", "{/data/}",
                                                          "{Bridged}" });
    EXPECT_EQ (back.linkId, "1234");
    EXPECT_EQ (back.pluginUid, -5);
    EXPECT_EQ (back.hostSampleRate, 44100);
    EXPECT_TRUE (back.isVst3());
    EXPECT_EQ (back.titleSuffix, "Bridged");

    // Without arguments every text is empty and the title keeps the bridge's own suffix.
    auto none = BridgeLaunchArguments::fromCommandLine ({});
    EXPECT_TRUE (none.linkId.isEmpty() && none.pluginPath.isEmpty());
    // This default differs from the "Bridged" that the engine passes above by its last letter
    // only.
    EXPECT_EQ (none.titleSuffix, "Bridge");
    EXPECT_FALSE (none.isVst3());
}

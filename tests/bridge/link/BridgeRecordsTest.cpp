// The link's readers on bytes from memory: malformed and cut-off messages fail instead of shifting the
// stream or running past their bounds, states are applied the way they were sent, and the change fifo keeps
// order within its bound.
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeChangeFifo.h"
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgeNameTexts.h"
#include "bridge/link/BridgeState.h"
#include "bridge/link/BridgeZlib.h"
#include "BridgeTestBytes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace BridgeTestBytes;

namespace
{
    /** The fields of an 'M' after its type byte, from parts written out in hex. */
    Bytes blockBody (const char* changes, const char* sizes, const char* audio, const char* midi)
    {
        // The fields follow one another without padding in the order changes, sizes, audio, MIDI
        // and a fixed 17-byte end, so changes must bring its own count and midi its own byte size.
        // The end is the same for all callers; what differs between two messages is only what the
        // test wrote out.
        auto b = hex (changes);
        for (auto* part : { sizes, audio, midi, "0000000000005e40" "0000000000000000" "00" })
        {
            auto p = hex (part);
            b.insert (b.end(), p.begin(), p.end());
        }
        return b;
    }

    // The message object is new on each call, while buffer and midi belong to the caller, so a
    // test can read two messages into the same pair and see what the second one does to the first
    // one's contents. Bytes left over after the message count as a failure too.
    bool readBlock (const Bytes& bytes, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        BridgeBlockMessage m;
        return readsWhole (bytes, [&] (auto& f) { return m.receive (f, buffer, midi); });
    }

    // The three letters stay uncompressed in front and only inner goes through deflate, so a
    // reader has to strip exactly three bytes before it inflates the rest.
    Bytes withMagic (const juce::MemoryBlock& inner)
    {
        auto b = bytesOf ("ZIP");
        const auto body = bytesOf (BridgeZlib::deflate (inner.getData(), inner.getSize()));
        b.insert (b.end(), body.begin(), body.end());
        return b;
    }
}

TEST (BridgeRecords, MalformedBlockMessagesFail)
{
    struct Case { const char* name; Bytes bytes; };
    // Numbers are low byte first: "0100" "01" "00" is one sample, one channel and audio flag 0. A
    // MIDI event is a 4-byte position, a 2-byte length and its data, so the last case's "0e00"
    // announces 14 bytes, two events of 7, at positions 2 and then 1. Each case breaks one rule
    // and keeps the other fields valid.
    const Case cases[] = {
        { "negative change count", blockBody ("ffff", "0100" "01" "00", "", "0000") },
        { "negative sample count", blockBody ("0000", "ffff" "01" "00", "", "0000") },
        { "audio flag 2", blockBody ("0000", "0100" "01" "02", "", "0000") },
        { "negative MIDI size", blockBody ("0000", "0100" "01" "00", "", "ffff") },
        { "MIDI event of length 0", blockBody ("0000", "0100" "01" "00", "", "0600" "000000000000") },
        { "MIDI event longer than its bytes", blockBody ("0000", "0100" "01" "00", "", "0700" "000000000300" "90") },
        { "MIDI out of time order", blockBody ("0000", "0400" "01" "00", "", "0e00" "020000000100" "f8" "010000000100" "f8") },
    };

    for (auto& c : cases)
    {
        // New buffers for each case, so none starts with what an earlier failed read left behind.
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        EXPECT_FALSE (readBlock (c.bytes, buffer, midi)) << c.name;
    }
}

TEST (BridgeRecords, EveryCutOffMessageFails)
{
    // Whole messages read; every shorter prefix fails, so no reader ever takes a part for a whole.
    juce::AudioBuffer<float> audio (2, 3);
    audio.setSample (1, 2, 0.5f);
    juce::MidiBuffer midi;
    // Position 2 is the last sample of the three-sample block, so the event still lies inside it.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 2);
    BridgeBlockMessage m;
    m.changes = { { 0.25f, 1 } };
    m.numSamples = 3;
    m.numChannels = 2;
    Bytes block;
    {
        LinkWriter w (block);
        m.write (w, audio, midi);
    }
    // write() puts the type byte in front, but receive() starts after it, so the byte has to go
    // before the message can be read back.
    block.erase (block.begin());

    BridgeHandshake h;
    h.numParameters = 1;
    h.numPrograms = 1;
    Bytes handshake;
    {
        LinkWriter w (handshake);
        h.write (w);
    }

    // The reply's reader below sets the same 2 channels and 3 samples before it calls receive(),
    // since it must know the size of the block it is answered for.
    BridgeBlockReply r;
    r.numChannels = 2;
    r.numSamples = 3;
    r.changes = { { 1.0f, 0 } };
    Bytes reply;
    {
        LinkWriter w (reply);
        r.write (w, audio);
    }

    // An 8-byte length of 3, low byte first, then "abc": 11 bytes in all, so prefixes of 0 to 10
    // bytes are tried.
    const auto state = hex ("0300000000000000616263");

    // The cases hold references to the byte vectors above, which must therefore outlive the array
    // and stay unchanged while it is in use.
    struct Case { const char* name; const Bytes& bytes; std::function<bool (BridgeFieldReader&)> read; };
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer received;
    juce::MemoryBlock stateBack;
    const Case cases[] = {
        { "block", block, [&] (auto& f) { BridgeBlockMessage b; return b.receive (f, buffer, received); } },
        { "handshake", handshake, [&] (auto& f) { BridgeHandshake back; return back.receive (f, {}); } },
        { "reply", reply, [&] (auto& f) { BridgeBlockReply back; back.numChannels = 2; back.numSamples = 3; return back.receive (f); } },
        { "state", state, [&] (auto& f) { return BridgeCommandFrame::receiveState (f, stateBack, 0); } },
    };

    for (auto& c : cases)
    {
        // The whole message has to read first; otherwise the failures below could come from bad
        // bytes instead of the cut.
        EXPECT_TRUE (readsWhole (c.bytes, c.read)) << c.name;
        for (size_t n = 0; n < c.bytes.size(); ++n)
        {
            Bytes prefix (c.bytes.begin(), c.bytes.begin() + (long) n);
            LinkReader reader (prefix.data(), prefix.size());
            // The reader is called directly and not through readsWhole, which also returns false
            // when bytes are left over and would so hide a reader that stopped early and reported
            // success.
            BridgeFieldReader::FromMemory fields (reader);
            EXPECT_FALSE (c.read (fields)) << c.name << " cut to " << n;
        }
    }
}

TEST (BridgeRecords, BlockBufferIsSizedClearedAndKeepsOnlyEventsInsideTheBlock)
{
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    // No channels: the buffer still has one; events at the block's end or after it are dropped.
    ASSERT_TRUE (readBlock (blockBody ("0000", "0200" "00" "00", "", "1500" "010000000100" "f8" "020000000100" "f8"
                                                                         "090000000100" "f8"), buffer, midi));
    // The message gave 2 samples and 0 channels, and "1500" announced 21 bytes of MIDI, three
    // 7-byte events at positions 1, 2 and 9. Only position 1 is below 2, so one event is left.
    EXPECT_EQ (buffer.getNumChannels(), 1);
    EXPECT_EQ (buffer.getNumSamples(), 2);
    EXPECT_EQ (midi.getNumEvents(), 1);

    // Audio, then a silent block: the buffer is cleared and marked clear.
    ASSERT_TRUE (readBlock (blockBody ("0000", "0200" "01" "01", "0000803f" "0000803f", "0000"), buffer, midi));
    EXPECT_FALSE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getSample (0, 1), 1.0f);
    // This message carries no events, so the one kept from the previous message must have been
    // removed from the reused buffer.
    EXPECT_EQ (midi.getNumEvents(), 0);
    // Flag 0 means that no audio bytes follow. The buffer still holds 1.0 from the message before,
    // so receive() itself has to clear it or the old block would sound again.
    ASSERT_TRUE (readBlock (blockBody ("0000", "0200" "01" "00", "", "0000"), buffer, midi));
    EXPECT_TRUE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getSample (0, 1), 0.0f);
}

// receive() is not given the host's buffer at all; the audio reaches it only through a separate
// copyTo(), to be called after a successful read. Two channels of two samples need 16 bytes and
// only 12 are there.
TEST (BridgeRecords, ReplyCutOffLeavesTheHostBufferAlone)
{
    BridgeBlockReply reply;
    reply.numChannels = 2;
    reply.numSamples = 2;
    juce::AudioBuffer<float> host (2, 2);
    host.clear();
    host.setSample (0, 0, 9.0f);

    const auto bytes = hex ("0000803f" "0000803f" "00000040");   // one sample short of the audio
    EXPECT_FALSE (readsWhole (bytes, [&] (auto& f) { return reply.receive (f); }));
    EXPECT_EQ (host.getSample (0, 0), 9.0f);
}

// The buffer is larger than the part asked for: with 2 channels and 3 samples, only channels 0 and
// 1 and samples 0 to 2 may count, so the 5.0 and the 7.0 must not show.
TEST (BridgeRecords, PeakCountsNaNAndOnlyTheSentPart)
{
    juce::AudioBuffer<float> b (3, 4);
    b.clear();
    b.setSample (2, 0, 5.0f);   // a channel that is not sent
    b.setSample (0, 3, 7.0f);   // a sample past the block
    EXPECT_EQ (BridgeBlockMessage::peakOf (b, 2, 3), 0.0f);
    b.setSample (1, 1, -0.5f);
    EXPECT_EQ (BridgeBlockMessage::peakOf (b, 2, 3), 0.5f);
    // A comparison with NaN is false, so a plain running maximum could skip it and report 0.5. The
    // peak has to become NaN for a caller to notice the bad sample.
    b.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (BridgeBlockMessage::peakOf (b, 2, 3)));
    // Counts larger than the buffer itself must not lead to a read outside it; an empty buffer
    // gives 0.
    EXPECT_EQ (BridgeBlockMessage::peakOf (juce::AudioBuffer<float>(), 2, 3), 0.0f);
}

TEST (BridgeRecords, HandshakeNameBlocksOutsideTheFormatFail)
{
    struct Case { const char* name; Bytes block; int numParameters; bool accepted; };
    // Texts are separated by a zero byte and then deflated, so "6100" "6200" becomes the block for
    // "a" and "b".
    auto textsBlock = [] (const char* hexTexts)
    {
        const auto t = hex (hexTexts);
        return bytesOf (BridgeZlib::deflate (t.data(), t.size()));
    };
    const auto whole = textsBlock ("6100" "6200");
    // One parameter takes two texts, and the second one is its label, so a single text is too few.
    // In the last case ff is never valid UTF-8; that text becomes empty but still takes its place,
    // so "b" remains the label and does not move up.
    const Case cases[] = {
        { "enough texts", textsBlock ("6100" "6200"), 1, true },
        { "last text ends with the block", textsBlock ("6100" "62"), 1, true },
        { "too few texts", textsBlock ("6100"), 1, false },
        { "not zlib", hex ("0102030405"), 1, false },
        { "cut-off zlib", Bytes (whole.begin(), whole.end() - 3), 1, false },
        { "invalid UTF-8 reads as empty", textsBlock ("ff00" "6200"), 1, true },
    };

    for (auto& c : cases)
    {
        BridgeHandshake h;
        h.numParameters = c.numParameters;
        h.numPrograms = 0;
        EXPECT_EQ (h.readNameBlock (c.block.data(), c.block.size()), c.accepted) << c.name;
        if (c.accepted)
        {
            EXPECT_EQ (h.parameterLabels[0], "b") << c.name;
        }
    }

    // A size outside the format is refused before anything is allocated.
    const auto huge = hex ("00" "0000" "0000" "ffffffffffffff7f");
    // The eight size bytes are low byte first, which makes the size above the largest positive
    // 64-bit value. The one below is -1, which would turn into an enormous length if it were cast
    // to an unsigned type before the check.
    BridgeHandshake h;
    EXPECT_FALSE (readsWhole (huge, [&] (auto& f) { return h.receive (f, {}); }));
    const auto negative = hex ("00" "0000" "0000" "ffffffffffffffff");
    EXPECT_FALSE (readsWhole (negative, [&] (auto& f) { return h.receive (f, {}); }));
}

TEST (BridgeRecords, ProgramNamesRefresh)
{
    // On the wire a refresh is an 8-byte size followed by that many bytes of packed names.
    auto refresh = [] (const Bytes& block)
    {
        Bytes b;
        LinkWriter w (b);
        w.writeInt64 ((int64_t) block.size());
        w.writeBytes (block.data(), block.size());
        return b;
    };
    // The middle name is one character of two UTF-8 bytes, so bytes and characters differ in
    // number.
    const auto names = bytesOf (BridgeNameTexts::pack ({ "A", juce::String::fromUTF8 ("\xc3\x9f"), "C" }));

    const auto whole = refresh (names);

    struct Case { const char* name; Bytes bytes; int maxCount; bool accepted; int count; };
    // With maxCount 2 the third name is dropped, yet the read succeeds and takes all bytes, so the
    // next message would start at the right place. The size past the limit is 0x01000000, or
    // 16777216 bytes.
    const Case cases[] = {
        { "all names", whole, 10, true, 3 },
        { "as many as the programs", whole, 2, true, 2 },
        { "not zlib", refresh (hex ("00112233")), 10, false, 0 },
        { "negative size", hex ("ffffffffffffffff"), 10, false, 0 },
        { "size past the limit", hex ("0000000100000000"), 10, false, 0 },
        { "cut off", Bytes (whole.begin(), whole.end() - 1), 10, false, 0 },
    };
    for (auto& c : cases)
    {
        juce::StringArray got;
        EXPECT_EQ (readsWhole (c.bytes, [&] (auto& f) { return BridgeNameTexts::receiveRefresh (f, c.maxCount, got); }),
                   c.accepted) << c.name;
        // The list starts empty for each case, so a count of 0 shows that a refused message added
        // no names.
        EXPECT_EQ (got.size(), c.count) << c.name;
    }
}

TEST (BridgeRecords, StatesAreAcceptedTheWayTheyWereSent)
{
    BridgeState full;
    full.learnList = { { 1, 10 }, { 2, 20 } };
    full.pluginState.append ("state", 5);
    full.oversamplingFactor = 2.0;
    full.currentProgram = 3;
    const auto v4 = full.toVersionedBytes();

    auto otherTag = v4;
    // Index 2 is the digit in the tag. The fields behind it stay as they were, including a factor
    // of 2.0 and program 3, yet the case below expects the defaults 1.0 and 0: under another tag
    // those last fields are not taken.
    static_cast<char*> (otherTag.getData())[2] = '3';                              // "{V3}"
    // The last 16 bytes are the factor and the program, eight bytes each.
    juce::MemoryBlock noFactor (v4.getData(), v4.getSize() - 16);                 // "{V4}" without the last fields
    auto hugeLearnCount = v4;
    // The count follows the four-byte tag, low byte first, so byte 7 is its fourth byte: 2 turns
    // into 0x7f000002, over two billion entries that the data cannot hold.
    static_cast<uint8_t*> (hugeLearnCount.getData())[7] = 0x7f;

    using Kind = BridgeState::Kind;
    struct Case { const char* name; Bytes bytes; Kind kind; const char* pluginState; size_t learnEntries; double factor; int64_t program; };
    // The start of the bytes decides the kind. Too few bytes for a prefix or tag means a plug-in's
    // own state, but once "ZIP" or a full tag is recognised, bad contents make the state broken
    // and are not handed on as plug-in data.
    const Case cases[] = {
        { "plain plug-in state", bytesOf ("hello"), Kind::pluginOnly, "hello", 0, 1.0, 0 },
        { "compressed plug-in state", withMagic (juce::MemoryBlock ("raw!", 4)), Kind::pluginOnly, "raw!", 0, 1.0, 0 },
        { "two bytes", bytesOf ("ZI"), Kind::pluginOnly, "ZI", 0, 1.0, 0 },
        { "\"{V\" but shorter than a tag", bytesOf ("{V4"), Kind::pluginOnly, "{V4", 0, 1.0, 0 },
        { "versioned", bytesOf (v4), Kind::versioned, "state", 2, 2.0, 3 },
        { "compressed versioned", withMagic (v4), Kind::versioned, "state", 2, 2.0, 3 },
        { "another tag: factor 1, no program", withMagic (otherTag), Kind::versioned, "state", 2, 1.0, 0 },
        { "\"ZIP\" and no zlib stream", bytesOf ("ZIPnot zlib"), Kind::broken, "", 0, 1.0, 0 },
        { "learn count past the end", bytesOf (hugeLearnCount), Kind::broken, "", 0, 1.0, 0 },
        { "fields missing", bytesOf (noFactor), Kind::broken, "", 0, 1.0, 0 },
    };

    for (auto& c : cases)
    {
        const auto s = BridgeState::accept (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (s.kind, c.kind) << c.name;
        // For a broken state only the kind is checked; its other fields carry no promise.
        if (c.kind == Kind::broken)
            continue;
        EXPECT_EQ (s.pluginState.toString(), c.pluginState) << c.name;
        EXPECT_EQ (s.learnList.size(), c.learnEntries) << c.name;
        EXPECT_EQ (s.oversamplingFactor, c.factor) << c.name;
        EXPECT_EQ (s.currentProgram, c.program) << c.name;
    }

    EXPECT_EQ (BridgeState::accept (nullptr, 0).kind, Kind::pluginOnly);
}

// A run of zeros packs into very few bytes, so the packed size says nothing about the memory
// needed to unpack it. The limit is inclusive: 100000 bytes pass with a limit of 100000 and fail
// with 99999.
TEST (BridgeRecords, ZlibRefusesWhatWouldInflatePastItsLimit)
{
    const juce::MemoryBlock zeros (100000, true);
    const auto packed = BridgeZlib::deflate (zeros.getData(), zeros.getSize());
    juce::MemoryBlock out;
    EXPECT_TRUE (BridgeZlib::inflate (packed.getData(), packed.getSize(), 100000, out));
    EXPECT_EQ (out.getSize(), 100000u);
    EXPECT_FALSE (BridgeZlib::inflate (packed.getData(), packed.getSize(), 99999, out));
}

TEST (BridgeChangeFifo, KeepsOrderWithinItsBoundAndCountsWhatItDrops)
{
    BridgeChangeFifo fifo (3);
    EXPECT_EQ (fifo.getCapacity(), 3);
    // Changes 0, 1 and 2 fill the fifo; 3 and 4 are refused and counted, and nothing already
    // queued is overwritten to make room.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (fifo.add (i, (float) i), i < 3);
    EXPECT_EQ (fifo.getNumDropped(), 2);

    std::vector<BridgeParamChange> out;
    // Taking two leaves change 2 in the fifo and frees two places, so 9 goes in behind it.
    // takeInto appends to out, which ends up as 0, 1, 2, 9.
    EXPECT_EQ (fifo.takeInto (out, 2), 2);
    EXPECT_TRUE (fifo.add (9, 0.5f));
    EXPECT_EQ (fifo.takeInto (out), 2);
    ASSERT_EQ (out.size(), 4u);
    EXPECT_EQ (out[0].index, 0);
    EXPECT_EQ (out[2].index, 2);
    EXPECT_EQ (out[3].index, 9);
}

// The index holds the thread's number and the value its own counter, so each taken change tells
// who added it and when. 80000 changes go through 256 places, and full moments are allowed: a
// failed add is counted, not repeated.
TEST (BridgeChangeFifo, ManyThreadsAddWhileOneTakes)
{
    constexpr int producers = 4, perProducer = 20000;
    BridgeChangeFifo fifo (256);
    // A thread lowers this only after its last add, so at 0 no more changes can arrive.
    std::atomic<int> running { producers };
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p]
        {
            for (int i = 0; i < perProducer; ++i)
                fifo.add (p, (float) i);
            --running;
        });

    std::vector<BridgeParamChange> taken;
    taken.reserve ((size_t) producers * perProducer);
    // running is read before getNumReady(). In the other order, a thread could add its last
    // changes between the two reads and the loop would end with them still queued.
    while (running.load() > 0 || fifo.getNumReady() > 0)
        fifo.takeInto (taken);
    for (auto& t : threads)
        t.join();
    fifo.takeInto (taken);

    // Nothing is lost unseen, and each thread's changes come in the order it added them.
    EXPECT_EQ ((int) taken.size() + fifo.getNumDropped(), producers * perProducer);
    // Starting at -1 lets a thread's first value, 0, pass. Gaps are fine because dropped changes
    // leave them, but a repeated or earlier value fails the strict comparison. Floats hold whole
    // numbers up to 20000 exactly.
    std::vector<float> last ((size_t) producers, -1.0f);
    for (auto& c : taken)
    {
        ASSERT_GT (c.value, last[(size_t) c.index]);
        last[(size_t) c.index] = c.value;
    }
}

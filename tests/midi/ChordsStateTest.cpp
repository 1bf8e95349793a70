/*
 * Checks how the chords processor saves and restores its state, using blobs built independently of
 * its own writer. A saved state must match such a blob byte for byte and survive a round trip.
 * Blobs whose chord data is inconsistent must leave the processor as it was, while blobs that
 * merely end early or run on are still read.
 */
#include "ChordsFixture.h"

#include "midi/StateBytes.h"

#include <climits>

namespace
{
using ChordsProcessor = MMIDIProcessor_Chords;
using ChordsState = ChordsFixture;

// Counts the announcements that reach the virtual parameterChanged, then passes each on so the
// processor behaves as usual.
class CountingChords : public MMIDIProcessor_Chords
{
public:
    void parameterChanged (int index) override
    {
        ++calls;
        MMIDIProcessor_Chords::parameterChanged (index);
    }
    int calls = 0;
};

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& b)
{
    auto* d = static_cast<const uint8_t*> (b.getData());
    return { d, d + b.getSize() };
}

TEST_F (ChordsState, GoldenBytesAndRoundTripWithoutAnnouncing)
{
    load ({ { 60, 64, 67 }, { 62 } }, { { ChordsProcessor::strum, 120 }, { ChordsProcessor::octaveOffset, -2 } });
    juce::MemoryBlock state;
    chords.getState (state);
    ASSERT_EQ (state.getSize(), 108u);
    // Seven little-endian int32 values: 2 chords, then 3 notes 60, 64, 67, then 1 note 62. They
    // take 28 bytes, which after the 80 bytes of doubles gives the size of 108.
    const std::vector<uint8_t> tail { 2, 0, 0, 0, 3, 0, 0, 0, 60, 0, 0, 0, 64, 0, 0, 0, 67, 0, 0, 0, 1, 0, 0, 0, 62, 0, 0, 0 };
    const auto bytes = bytesOf (state);
    EXPECT_EQ (std::vector<uint8_t> (bytes.begin() + 80, bytes.end()), tail);
    EXPECT_EQ (bytesOf (state),
               bytesOf (chordsBlob ({ { ChordsProcessor::lowKey, 36 }, { ChordsProcessor::highKey, 48 }, { ChordsProcessor::rate, 1 }, { ChordsProcessor::strum, 120 },
                                      { ChordsProcessor::octaveOffset, -2 } },
                                    { { 60, 64, 67 }, { 62 } })));

    // Restoring writes the values directly, so the count of announcements has to stay at 0.
    CountingChords restored;
    restored.setState (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.calls, 0);
    EXPECT_EQ (restored.getChords(), chords.getChords());
    juce::MemoryBlock again;
    restored.getState (again);
    EXPECT_EQ (again, state);

    // The destination's old content is replaced, not appended to.
    juce::MemoryBlock used (500, true);
    restored.getState (used);
    EXPECT_EQ (used, state);
}

TEST_F (ChordsState, NoDataDeletesTheChordsAndZeroesEveryValue)
{
    load ({ { 60 } }, { { ChordsProcessor::strum, 120 } });
    chords.setState (nullptr, 0);
    EXPECT_TRUE (chords.getChords().empty());
    for (auto* param : chords.parameters)
        EXPECT_EQ (param->value, 0);
    // Selection 0 equals the size of the now empty list, and the slot just past the last chord is
    // the learning slot.
    EXPECT_EQ (chords.getParameterText (ChordsProcessor::chord), "Learning");
}

TEST_F (ChordsState, CorruptBlobsAreRefusedAndChangeNothing)
{
    // Offsets used by the rows: chord count at 80, first note count at 84 with its notes at 88, 92
    // and 96, second note count at 100, its note at 104, end at 108.
    const auto valid = bytesOf (chordsBlob ({ { ChordsProcessor::strum, 5 } }, { { 60, 64, 67 }, { 62 } }));
    auto with = [&] (size_t offset, int32_t v)
    {
        auto b = valid;
        if (offset + 4 <= b.size())
            StateBytes::writeInt32 (b.data() + offset, v);
        return b;
    };
    auto cut = [&] (size_t size) { return std::vector<uint8_t> (valid.begin(), valid.begin() + (long) size); };

    struct Row { const char* what; std::vector<uint8_t> blob; };
    const Row rows[] = {
        { "one chord more than there", with (80, 3) },
        { "huge chord count", with (80, INT_MAX) },
        { "negative chord count", with (80, -1) },
        { "most negative chord count", with (80, INT_MIN) },
        { "chord count with no chords after it", cut (84) },
        { "cut inside the first chord's notes", cut (96) },
        { "cut inside the second chord's note count", cut (102) },
        { "cut inside the last note", cut (107) },
        { "negative note count", with (100, -1) },
        { "note count past the end", with (84, 1000) },
        { "huge note count", with (100, INT_MAX) },
    };
    for (auto& row : rows)
    {
        ManualClock c;
        ChordsProcessor p (c);
        // The starting state differs from the refused blobs in both values and chords, so a
        // partial restore would show up in the comparison.
        auto before = chordsBlob ({ { ChordsProcessor::lowKey, 30 }, { ChordsProcessor::chord, 1 } }, { { 1, 2 }, { 3 } });
        p.setState (before.getData(), (int) before.getSize());
        p.setState (row.blob.data(), (int) row.blob.size());
        juce::MemoryBlock after;
        p.getState (after);
        EXPECT_EQ (after, before) << row.what;
    }
}

TEST_F (ChordsState, ShortOrLongBlobsThatHoldTheirCountsAreTaken)
{
    const auto valid = bytesOf (chordsBlob ({ { ChordsProcessor::lowKey, 30 }, { ChordsProcessor::highKey, 40 } }, { { 60, 64, 67 }, { 62 } }));
    struct Row { const char* what; size_t size; size_t chordCount; double highKey; };
    // 12 bytes hold one whole double and half of the next, so lowKey is read as 30 while highKey
    // falls back to 0. 80 bytes hold every value but no count, which means no chords.
    const Row rows[] = {
        { "values cut: the rest read as 0", 12, 0, 0 },
        { "values without a chord count", 80, 0, 40 },
        { "whole", 108, 2, 40 },
    };
    for (auto& row : rows)
    {
        ChordsProcessor p;
        std::vector<uint8_t> blob (valid.begin(), valid.begin() + (long) row.size);
        p.setState (blob.data(), (int) blob.size());
        EXPECT_EQ (p.getChords().size(), row.chordCount) << row.what;
        EXPECT_EQ (p.parameters[ChordsProcessor::lowKey]->value, 30) << row.what;
        EXPECT_EQ (p.parameters[ChordsProcessor::highKey]->value, row.highKey) << row.what;
    }

    auto longer = valid;
    // The 92 extra bytes follow the last counted note at 108, so the counts decide where reading
    // stops.
    longer.resize (200, 0xee);
    ChordsProcessor p;
    p.setState (longer.data(), (int) longer.size());
    EXPECT_EQ (p.getChords(), (std::vector<ChordsProcessor::Chord> { { 60, 64, 67 }, { 62 } }));
}
}

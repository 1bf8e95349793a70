/*
 * Checks buffers built by MidiWriter against ones built by juce::MidiBuffer. One test feeds the
 * same events to both and compares the results as decoded events and then byte by byte. The other
 * fills a writer through its note calls, moves the content into a buffer that already holds an
 * event, and writes again with the emptied writer.
 */
#include "midi/MidiWriter.h"
#include "MidiEventList.h"

#include <gtest/gtest.h>

namespace
{
TEST (MidiWriter, GivesTheBufferJuceBuildsFromTheSameEvents)
{
    // In order, at one position several times, back in time, and a long system-exclusive message.
    std::vector<uint8_t> sysex (300, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;
    const MidiEvents sequences[] = {
        {},
        { noteOn (0, 60), noteOn (0, 61), noteOff (5, 60), controller (5, 1, 2), pitchBend (63, 100) },
        { noteOn (10, 60), noteOn (3, 61), noteOn (10, 62), noteOn (0, 63), noteOff (3, 64), noteOn (11, 65) },
        { noteOn (4, 60), MidiEvent { 4, sysex }, noteOff (2, 60), MidiEvent { 9, sysex }, noteOn (9, 1) },
    };
    MidiWriter writer;
    for (auto& events : sequences)
    {
        // One writer serves all the sequences, so anything clear() left behind would show in the
        // next comparison.
        writer.clear();
        juce::MidiBuffer expected;
        for (auto& e : events)
        {
            writer.add (e.bytes.data(), (int) e.bytes.size(), e.position);
            expected.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        }
        EXPECT_EQ (fromBuffer (writer.getBuffer()), fromBuffer (expected));
        // Ends the test on a size mismatch, since memcmp below reads the expected size from both
        // buffers.
        ASSERT_EQ (writer.getBuffer().data.size(), expected.data.size());
        EXPECT_EQ (std::memcmp (writer.getBuffer().data.begin(), expected.data.begin(), (size_t) expected.data.size()), 0);
    }
}

TEST (MidiWriter, MovingIntoABufferReplacesItsEventsAndStartsAfresh)
{
    MidiWriter writer;
    // The arguments run channel, note, velocity, position. Velocity 200 comes back as 127 below.
    writer.noteOn (2, 60, 200, 7);
    writer.noteOff (2, 60, 9);
    auto target = toBuffer ({ controller (0, 1, 1) });
    writer.moveInto (target);
    EXPECT_EQ (fromBuffer (target), (MidiEvents { noteOn (7, 60, 127, 2), noteOff (9, 60, 2) }));
    EXPECT_TRUE (writer.getBuffer().isEmpty());
    writer.noteOn (1, 1, 1, 0);  // earlier than the last position before the move: still in order
    EXPECT_EQ (fromBuffer (writer.getBuffer()), (MidiEvents { noteOn (0, 1, 1) }));
}
}

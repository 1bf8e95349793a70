/*
 * Collects output events, with each write going through add. Events in position order are appended
 * straight to the buffer's bytes, and the rest take JUCE's slower insertion. lastPosition must
 * match the final event in the buffer, because add relies on it to choose the path.
 */
#include "MidiWriter.h"

#include <cstring>

void MidiWriter::clear()
{
    buffer.clear();
    lastPosition = 0;
}

void MidiWriter::add (const uint8_t* bytes, int numBytes, int position)
{
    // After events at 10 and 20, one at 15 goes to addEvent, which inserts it before 20; the last
    // event is unchanged, so lastPosition stays 20. A size above 0xffff would not fit the 16-bit
    // size field.
    if (numBytes <= 0 || numBytes > 0xffff || (! buffer.isEmpty() && position < lastPosition))
    {
        buffer.addEvent (bytes, numBytes, position);
        return;
    }
    // MidiBuffer layout: sample position (int32), size (uint16), then the bytes; native byte order.
    const auto size = (uint16_t) numBytes;
    uint8_t header[sizeof (int32_t) + sizeof (uint16_t)];
    std::memcpy (header, &position, sizeof (int32_t));
    std::memcpy (header + sizeof (int32_t), &size, sizeof (uint16_t));
    buffer.data.addArray (static_cast<const uint8_t*> (header), (int) sizeof header);
    buffer.data.addArray (bytes, numBytes);
    lastPosition = position;
}

void MidiWriter::noteOn (int channel, int note, int velocity, int position)
{
    // Channels 1 to 16 become the low four bits 0 to 15. The note is masked, not clamped: 128
    // would become 0, so callers limit it first.
    const uint8_t bytes[] = { (uint8_t) (0x90 | ((channel - 1) & 15)), (uint8_t) (note & 127),
                              (uint8_t) juce::jlimit (0, 127, velocity) };
    add (bytes, 3, position);
}

void MidiWriter::noteOff (int channel, int note, int position)
{
    const uint8_t bytes[] = { (uint8_t) (0x80 | ((channel - 1) & 15)), (uint8_t) (note & 127), 0 };
    add (bytes, 3, position);
}

// Neither input may be this writer's own buffer, since appending can move the storage the
// iterators point into.
void MidiWriter::addMerged (const juce::MidiBuffer& first, const juce::MidiBuffer& second)
{
    auto a = first.cbegin(), b = second.cbegin();
    while (a != first.cend() || b != second.cend())
    {
        const bool takeFirst = b == second.cend() || (a != first.cend() && (*a).samplePosition <= (*b).samplePosition);
        pass (takeFirst ? *a : *b);
        ++(takeFirst ? a : b);
    }
}

// Swapping hands over the events without copying them, and the other buffer's storage stays here
// for reuse.
void MidiWriter::moveInto (juce::MidiBuffer& other)
{
    other.swapWith (buffer);
    clear();
}

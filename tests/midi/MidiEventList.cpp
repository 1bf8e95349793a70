/*
 * Helpers that let MIDI tests state input and expected output as plain lists of events. The
 * builders encode channel messages as raw bytes, and the processing helpers convert a list to a
 * JUCE buffer, run the processor on it and convert the result back.
 */
#include "MidiEventList.h"

#include <iomanip>

std::ostream& operator<< (std::ostream& os, const MidiEvent& e)
{
    os << "{" << e.position << ":";
    // The cast prints a number instead of a character; a note-on for 60 with velocity 100 at 5
    // reads {5: 90 3c 64}.
    for (auto b : e.bytes)
        os << " " << std::hex << std::setw (2) << std::setfill ('0') << (int) b << std::dec;
    return os << "}";
}

MidiEvent noteOn (int position, int note, int velocity, int channel)
{
    // Channels count from 1 to 16 and are stored as 0 to 15 in the low four bits, so channel 2
    // gives 0x91.
    return { position, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}

MidiEvent noteOff (int position, int note, int channel, int velocity)
{
    return { position, { (uint8_t) (0x80 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}

// A note-on with velocity 0, which MIDI treats as a note-off.
MidiEvent noteOnZero (int position, int note, int channel)
{
    return { position, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, 0 } };
}

MidiEvent controller (int position, int number, int value, int channel)
{
    return { position, { (uint8_t) (0xb0 | (channel - 1)), (uint8_t) number, (uint8_t) value } };
}

MidiEvent pitchBend (int position, int value, int channel)
{
    // The 14-bit value is sent low seven bits first, so 8192 becomes 0, 64.
    return { position, { (uint8_t) (0xe0 | (channel - 1)), (uint8_t) (value & 127), (uint8_t) ((value >> 7) & 127) } };
}

juce::MidiBuffer toBuffer (const MidiEvents& events)
{
    juce::MidiBuffer buffer;
    for (auto& e : events)
        buffer.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
    return buffer;
}

MidiEvents fromBuffer (const juce::MidiBuffer& buffer)
{
    MidiEvents events;
    // The bytes are copied because the iterated data points into the buffer.
    for (const auto m : buffer)
        events.push_back ({ m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes) });
    return events;
}

MidiEvents processBlock (MMIDIProcessor& p, const MidiEvents& in, int numSamples, juce::AudioBuffer<float>* control)
{
    auto buffer = toBuffer (in);
    // The processor edits the buffer in place, so the same buffer holds the output.
    p.process (buffer, numSamples, control);
    return fromBuffer (buffer);
}

MidiEvents processBlocks (MMIDIProcessor& p, const MidiEvents& in, int totalSamples, int blockSize)
{
    MidiEvents out;
    // Each event goes to the block that contains it, with the end excluded: with blocks of 512,
    // position 600 is sent as 88 and reported as 600 again. The last block is always full length,
    // even if the total is not a multiple.
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        MidiEvents block;
        for (auto& e : in)
            if (e.position >= start && e.position < start + blockSize)
                block.push_back ({ e.position - start, e.bytes });
        for (auto& e : processBlock (p, block, blockSize))
            out.push_back ({ e.position + start, e.bytes });
    }
    return out;
}

MidiEvents noteOnsOf (const MidiEvents& events)
{
    MidiEvents ons;
    // Leaves out note-ons with velocity 0. Every event needs at least its status byte.
    for (auto& e : events)
        if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
            ons.push_back (e);
    return ons;
}

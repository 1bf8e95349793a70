#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** The fresh buffer a process call writes its output into. JUCE's MidiBuffer::addEvent walks the buffer from its
    start for every event, so a block of n events costs n^2; output mostly comes in position order, and an event
    at or after the last one written is appended directly in the buffer's own layout (the order is the same:
    events at one position keep the order they were added in). */
class MidiWriter
{
public:
    /** Empties the buffer, keeping its storage. */
    void clear();

    void add (const uint8_t* bytes, int numBytes, int position);
    /** Copies an input event unchanged, at its own position. */
    void pass (const juce::MidiMessageMetadata& event) { add (event.data, event.numBytes, event.samplePosition); }
    void noteOn (int channel, int note, int velocity, int position);
    /** A made note-off: a note-off message with velocity 0. */
    void noteOff (int channel, int note, int position);

    /** Adds the events of first and second in position order; at one position first's come before second's, as
        if first had been written before second. */
    void addMerged (const juce::MidiBuffer& first, const juce::MidiBuffer& second);

    /** The written events replace other's; this writer is left empty. */
    void moveInto (juce::MidiBuffer& other);

    const juce::MidiBuffer& getBuffer() const noexcept { return buffer; }

private:
    juce::MidiBuffer buffer;
    int lastPosition = 0;
};

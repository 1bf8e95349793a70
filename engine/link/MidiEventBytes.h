#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

class LinkWriter;

/** MIDI as it crosses the link: events in time order, each int32 sample position, uint16 length, bytes. */
namespace MidiEventBytes
{
    /** Bytes one event takes on the wire. */
    inline size_t eventSize (int numMessageBytes)   { return 6 + (size_t) numMessageBytes; }

    /** Appends the events of a buffer for which keep() is true, stopping before the total would pass
        maxBytes (the int16 count field cannot say more than 32767). Returns the bytes appended. */
    size_t write (LinkWriter&, const juce::MidiBuffer&, size_t maxBytes,
                  const std::function<bool (const juce::MidiMessageMetadata&)>& keep = {});

    /** True when the bytes are a whole number of well-formed events: positions >= 0 in time order,
        lengths 1 or more, nothing left over. */
    bool isValid (const uint8_t* bytes, size_t numBytes);

    /** Validates, then adds every event to the buffer. False (buffer untouched) when the bytes are not valid. */
    bool readInto (juce::MidiBuffer&, const uint8_t* bytes, size_t numBytes);
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>
#include <functional>

class LinkWriter;
class LinkReader;

/** MIDI as it crosses the link: an int16 byte count, then events in time order, each int32 sample position,
    uint16 length, bytes. Read, it is a validated view into the received bytes. */
struct MidiEventBytes
{
    /** The int16 count bounds the events' bytes. */
    static constexpr size_t maxBytes = 32767;

    const uint8_t* bytes = nullptr;
    size_t numBytes = 0;

    /** The count, then the events (cut to maxBytes, which the writer of the events already keeps to). */
    void write (LinkWriter&) const;
    /** Reads the count and a view of the events; false when they are short or not well-formed. */
    bool read (LinkReader&);

    /** Adds the events of a view that read() accepted to a buffer: with a limit >= 0 only those at positions
        below it, each moved by offset (the caller keeps offset + limit within an int, so no position from
        the wire can overflow); without one (limit < 0) all of them, where they are. */
    void addTo (juce::MidiBuffer&, int offset = 0, int limit = -1) const;

    /** Bytes one event takes on the wire. */
    static size_t eventSize (int numMessageBytes)   { return 6 + (size_t) numMessageBytes; }

    /** Appends the events (no count) of a buffer for which keep() is true, stopping before the total would
        pass maxTotal. Returns the bytes appended. */
    static size_t appendEvents (LinkWriter&, const juce::MidiBuffer&, size_t maxTotal,
                                const std::function<bool (const juce::MidiMessageMetadata&)>& keep = {});

    /** True when the bytes are a whole number of well-formed events: positions >= 0 in time order,
        lengths 1 or more, nothing left over. */
    static bool isValid (const uint8_t* bytes, size_t numBytes);
};

#pragma once

#include <cstdint>

/** One MIDI message of a block as the synthesizer reads it, decoded from the raw bytes the host sent (outside
    input: any length, any values). Channel messages shorter than their kind's three bytes, and everything
    else, decode as `none`; data bytes are taken as 7-bit values. */
struct MMidiEvent
{
    enum Kind { none, noteOn, noteOff, controller, aftertouch, pitchWheel };

    Kind kind = none;
    int channel = 0;   // 1 to 16; 0 for a system message
    int first = 0;     // note or controller number, 0 to 127
    int second = 0;    // velocity, controller value or pressure, 0 to 127

    /** A note-on with velocity 0 is a note-off. Polyphonic key pressure is the aftertouch. */
    static MMidiEvent decode (const std::uint8_t* data, int numBytes) noexcept;

    /** The 14-bit value of a pitch-wheel message, 0 to 16383. */
    int wheelValue() const noexcept   { return first | (second << 7); }
};

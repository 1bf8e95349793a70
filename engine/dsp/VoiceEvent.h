#pragma once

#include <cstdint>

/** A note message inside the voice engine: what a lane plays and what the amplitude bank hands to the
    layers. Markers are bookkeeping entries of the hand-over list (phrase start, legato, unison set-up);
    the lane travels with the note, as the message's time stamp did. Plain data, so the engine's lists
    and lanes never allocate. */
struct VoiceEvent
{
    enum Kind : std::uint8_t { empty = 0, noteOn, noteOff, marker };
    enum Marker : std::uint8_t { phraseStart = 42, legato = 43, unisonSetUp = 44 };

    Kind kind = empty;
    std::uint8_t note = 0;       // 0 to 127
    std::uint8_t velocity = 0;   // 0 to 127
    std::uint8_t channel = 1;    // 1 to 16
    std::uint8_t markerValue = 0;
    int lane = 0;

    static VoiceEvent makeNoteOn (int channel, int note, int velocity) noexcept
    {
        return { noteOn, (std::uint8_t) note, (std::uint8_t) velocity, (std::uint8_t) channel, 0, 0 };
    }
    static VoiceEvent makeNoteOff (int channel, int note, int velocity) noexcept
    {
        return { noteOff, (std::uint8_t) note, (std::uint8_t) velocity, (std::uint8_t) channel, 0, 0 };
    }
    static VoiceEvent makeMarker (Marker value) noexcept   { return { marker, 0, 0, 1, (std::uint8_t) value, 0 }; }

    bool isNote() const noexcept                  { return kind == noteOn || kind == noteOff; }
    bool isMarker (Marker value) const noexcept   { return kind == marker && markerValue == value; }
    /** The note number shifted by semitones, clamped to 0 to 127. */
    VoiceEvent withNote (int number) const noexcept
    {
        auto copy = *this;
        copy.note = (std::uint8_t) (number < 0 ? 0 : number > 127 ? 127 : number);
        return copy;
    }
};

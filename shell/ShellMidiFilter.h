#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Which host MIDI reaches the engine, and the part of a host buffer that travels with one block message. */
namespace ShellMidiFilter
{
    /** False for controller messages 98 to 101 (NRPN/RPN selection) and the channel mode messages (120
        upwards) other than all sound off (120) and all notes off (123): the engine would treat those as
        ordinary controllers. */
    bool keep (const juce::uint8* data, int numBytes) noexcept;

    /** Replaces dest by the events of source at positions start .. start + numSamples - 1 that keep() passes,
        moved to start at 0, stopping before their wire size would pass maxBytes. dest keeps its storage. */
    void copyBlockPart (const juce::MidiBuffer& source, int start, int numSamples,
                        juce::MidiBuffer& dest, size_t maxBytes);
}

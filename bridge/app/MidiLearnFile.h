// MidiLearnFile: the ".mdat" file that keeps a plug-in's learned controllers as defaults for its next bridge.
#pragma once

#include "MidiLearn.h"

#include <juce_core/juce_core.h>

/** The MIDI-learn defaults file: no header, then for each entry in order int64 ccNumber and int64
    parameterIndex, little-endian; an empty list is an empty file. One per plug-in name, in the data folder's
    "Extras/Bridged Data" folder. */
namespace MidiLearnFile
{
    /** The defaults file of a plug-in: the name is made a legal file name (no separators, no "..") so the
        file always lies directly inside "Extras/Bridged Data". */
    juce::File locate (const juce::File& dataFolder, const juce::String& pluginName);

    juce::MemoryBlock encode (const std::vector<MidiLearnEntry>& entries);
    /** Whole pairs in order (a trailing part of a pair is ignored); values are taken as 32-bit. */
    std::vector<MidiLearnEntry> decode (const void* data, size_t size);

    /** Reads a defaults file; a missing or refused file gives no entries. */
    std::vector<MidiLearnEntry> read (const juce::File& file);
    /** Writes the entries (making the folder), replacing the old file only once the new one is complete. */
    bool write (const juce::File& file, const std::vector<MidiLearnEntry>& entries);

    /** Largest file read: far above any list a user learns. */
    constexpr size_t maxBytes = (size_t) 1 << 20;
}

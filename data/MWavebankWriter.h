#pragma once

#include "engine/wavebank/MWavebankFormat.h"

#include <juce_core/juce_core.h>
#include <array>

/** Writes wavebank files: the header text, then a zlib stream holding the bank marker, the count and one
    record per single-cycle waveform. */
namespace MWavebankWriter
{
    using namespace MWavebankFormat;

    using Cycle = std::array<float, cycleLength>;

    /** The decompressed content: 'F', reserved, 'W', count, records ('D' samples 'T' tag value 'E'), 'X'.
        Each record carries the cycle followed by its first samples again. */
    juce::MemoryBlock createContent (const juce::Array<Cycle>& cycles);

    /** The whole file: magic text with its 0 byte, then the content compressed in zlib format. */
    juce::MemoryBlock createFile (const juce::Array<Cycle>& cycles);

    bool write (const juce::File& file, const juce::Array<Cycle>& cycles);
}

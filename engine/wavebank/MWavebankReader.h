#pragma once

#include "engine/dsp/WaveformRecord.h"
#include "MWavebankFormat.h"

#include <juce_core/juce_core.h>

#include <array>

/** Reads wavebank files (MWavebankFormat). */
namespace MWavebankReader
{
    using namespace MWavebankFormat;
    constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

    using Records = std::array<WaveformRecord, recordsPerBank>;

    struct Bank
    {
        Records records;
        int count = 0;   // records read, 0 to 12
    };

    /** Reads a whole bank from the file's bytes into bank (records beyond the count untouched). A count above
        12 reads 12 and ignores the rest; samples that are not finite read as 0. False for a wrong header,
        a wrong marker or a stream that ends early; problem, when given, then receives which of them and where. */
    bool read (juce::InputStream& file, Bank& bank, juce::String* problem = nullptr);
}

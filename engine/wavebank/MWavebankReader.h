#pragma once

#include "WaveformRecord.h"

#include <array>

/** Reads wavebank files: the magic text with its 0 byte, then a zlib stream holding 'F', a reserved byte,
    'W', a signed count and the records ('D', 1203 float32 samples, 'T', tag, float32 value, 'E'), then 'X'.
    All numbers little-endian. */
namespace MWavebankReader
{
    constexpr const char* magic = "MirvoWavebank<2019>Mirvo_dat";
    constexpr int magicSize = 29;             // with its 0 byte
    constexpr int recordsPerBank = 12;
    constexpr int storedSamples = 1203;       // samples each record carries
    constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

    using Records = std::array<WaveformRecord, recordsPerBank>;

    struct Bank
    {
        Records records;
        int count = 0;   // records read, 0 to 12
    };

    /** Reads a whole bank from the file's bytes into bank (records beyond the count untouched). A count above
        12 reads 12 and ignores the rest; samples that are not finite read as 0. False for a wrong header,
        a wrong marker or a stream that ends early. */
    bool read (juce::InputStream& file, Bank& bank);
}

#pragma once

/** The wavebank file's fixed values, shared by the engine's reader and the data folder's generator.
    Layout: the magic text with its 0 byte, then a zlib stream (RFC 1950) holding 'F', a reserved byte, 'W',
    a signed 8-bit count and count records ('D', storedSamples float32 samples, 'T', an 8-bit tag, a float32
    value, 'E'), then 'X'. All numbers little-endian. */
namespace MWavebankFormat
{
    constexpr const char* magic = "MirvoWavebank<2019>Mirvo_dat";
    constexpr int magicSize = 29;          // with its 0 byte
    constexpr int cycleLength = 1200;      // samples the engine plays per cycle
    constexpr int storedSamples = 1203;    // samples each record carries
    constexpr int recordsPerBank = 12;
    constexpr int recordSize = 1 + 4 * storedSamples + 1 + 1 + 4 + 1;
}

#include "MWavebankReader.h"
#include "MWavebankFormat.h"

#include <cmath>
#include <cstring>

static_assert (WaveformRecord::cycleLength == MWavebankFormat::cycleLength, "a waveform holds one file cycle");

namespace
{
    bool readMarker (juce::InputStream& in, char marker)
    {
        char byte = 0;
        return in.read (&byte, 1) == 1 && byte == marker;
    }

    bool readBytes (juce::InputStream& in, void* destination, int size)
    {
        return in.read (destination, size) == size;
    }

    float littleEndianFloat (const char* bytes) noexcept
    {
        union { juce::uint32 asInt; float asFloat; } value;
        value.asInt = juce::ByteOrder::littleEndianInt (bytes);
        return std::isfinite (value.asFloat) ? value.asFloat : 0.0f;
    }

    bool readRecord (juce::InputStream& in, WaveformRecord& record)
    {
        char samples[MWavebankReader::storedSamples * 4];
        char value[4];
        juce::uint8 tag = 0;
        if (! readMarker (in, 'D') || ! readBytes (in, samples, (int) sizeof (samples))
            || ! readMarker (in, 'T') || ! readBytes (in, &tag, 1) || ! readBytes (in, value, 4)
            || ! readMarker (in, 'E'))
            return false;
        for (int i = 0; i < MWavebankReader::storedSamples; ++i)
            record.samples[i] = littleEndianFloat (samples + 4 * i);
        record.waveTag = tag;
        record.waveValue = littleEndianFloat (value);
        return true;
    }
}

bool MWavebankReader::read (juce::InputStream& file, Bank& bank)
{
    char header[magicSize];
    if (! readBytes (file, header, magicSize) || std::memcmp (header, magic, (size_t) magicSize) != 0)
        return false;

    juce::GZIPDecompressorInputStream content (&file, false, juce::GZIPDecompressorInputStream::zlibFormat);
    char reserved = 0, count = 0;
    if (! readMarker (content, 'F') || ! readBytes (content, &reserved, 1) || ! readMarker (content, 'W')
        || ! readBytes (content, &count, 1))
        return false;

    bank.count = juce::jlimit (0, recordsPerBank, (int) (signed char) count);
    for (int i = 0; i < bank.count; ++i)
        if (! readRecord (content, bank.records[(size_t) i]))
            return false;

    // Records past the twelve a slot holds are ignored, and with them the rest of the stream.
    return (int) (signed char) count > recordsPerBank || readMarker (content, 'X');
}

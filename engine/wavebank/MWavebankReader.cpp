/*
 * Loads a wavebank from a stream into a bank's records: it checks the plain header, then
 * decompresses the rest and reads the records one after another. Reading is strictly sequential,
 * so the first short read or wrong marker ends it with false and, if the caller asked, a reason.
 * The bank is filled as reading goes on, so after a failure it may hold a new count and only some
 * new records.
 */
#include "MWavebankReader.h"
#include "MWavebankFormat.h"

#include <cmath>
#include <cstring>

static_assert (WaveformRecord::cycleLength == MWavebankFormat::cycleLength, "a waveform holds one file cycle");

namespace
{
    bool readBytes (juce::InputStream& in, void* destination, int size)
    {
        // A short read counts as failure, so callers never use a half-filled buffer.
        return in.read (destination, size) == size;
    }

    // Infinities and NaN become 0, so neither gets into a record.
    float littleEndianFloat (const char* bytes) noexcept
    {
        union { juce::uint32 asInt; float asFloat; } value;
        value.asInt = juce::ByteOrder::littleEndianInt (bytes);
        return std::isfinite (value.asFloat) ? value.asFloat : 0.0f;
    }

    /** Why a record could not be read, or empty. A stream that runs dry is told apart from a wrong byte. */
    juce::String readRecord (juce::InputStream& in, WaveformRecord& record)
    {
        char samples[MWavebankReader::storedSamples * 4];
        char value[4];
        juce::uint8 tag = 0;
        char marker[3] = {};
        // The reads run left to right in file order and stop at the first that fails; marker
        // collects the bytes that should be D, T and E. They are compared only afterwards, before
        // the record is changed.
        if (! readBytes (in, marker, 1) || ! readBytes (in, samples, (int) sizeof (samples))
            || ! readBytes (in, marker + 1, 1) || ! readBytes (in, &tag, 1) || ! readBytes (in, value, 4)
            || ! readBytes (in, marker + 2, 1))
            return "its data ends early or is not valid compressed data";
        if (marker[0] != 'D' || marker[1] != 'T' || marker[2] != 'E')
            return "a wrong marker";
        for (int i = 0; i < MWavebankReader::storedSamples; ++i)
            record.samples[i] = littleEndianFloat (samples + 4 * i);
        record.waveTag = tag;
        record.waveValue = littleEndianFloat (value);
        return {};
    }

    bool refuse (juce::String* problem, const juce::String& why)
    {
        if (problem != nullptr)
            *problem = why;
        return false;
    }
}

bool MWavebankReader::read (juce::InputStream& file, Bank& bank, juce::String* problem)
{
    char header[magicSize];
    if (! readBytes (file, header, magicSize) || std::memcmp (header, magic, (size_t) magicSize) != 0)
        return refuse (problem, "not a wavebank file (wrong header)");

    // The header is not compressed, so decompression starts right behind it. The false leaves the
    // file stream with the caller instead of deleting it here.
    juce::GZIPDecompressorInputStream content (&file, false, juce::GZIPDecompressorInputStream::zlibFormat);
    char start[4] = {};
    if (! readBytes (content, start, 4))
        return refuse (problem, "damaged: its data ends early or is not valid compressed data");
    if (start[0] != 'F' || start[2] != 'W')
        return refuse (problem, "damaged: a wrong marker at its start");
    // The byte is signed: 0xFF is -1, which is clamped to 0 records below, and the end marker must
    // then follow at once. A count of 20 reads 12 records and succeeds without looking for that
    // marker.
    const int count = (int) (signed char) start[3];

    bank.count = juce::jlimit (0, recordsPerBank, count);
    for (int i = 0; i < bank.count; ++i)
        if (const auto why = readRecord (content, bank.records[(size_t) i]); why.isNotEmpty())
            return refuse (problem, "damaged: " + why + " in waveform " + juce::String (i + 1) + " of "
                                        + juce::String (bank.count));

    // Records past the twelve a slot holds are ignored, and with them the rest of the stream.
    if (count > recordsPerBank)
        return true;
    char end = 0;
    if (! readBytes (content, &end, 1))
        return refuse (problem, "damaged: its data ends early or is not valid compressed data");
    return end == 'X' || refuse (problem, "damaged: a wrong marker at its end");
}

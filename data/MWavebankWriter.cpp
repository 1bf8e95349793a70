/*
 * Packs single-cycle waveforms into tagged records, compresses them behind an uncompressed magic
 * text and puts the result on disk, each of the three functions building on the one before it.
 */
#include "MWavebankWriter.h"

namespace MWavebankWriter
{
juce::MemoryBlock createContent (const juce::Array<Cycle>& cycles)
{
    // The count is stored in a single byte, and 127 is the largest value a signed char holds.
    jassert (cycles.size() <= 127);
    juce::MemoryOutputStream out;
    out.writeByte ('F');
    out.writeByte (0);
    out.writeByte ('W');
    out.writeByte ((char) cycles.size());
    for (const auto& cycle : cycles)
    {
        out.writeByte ('D');
        for (int i = 0; i < storedSamples; ++i)
            out.writeFloat (cycle[(size_t) (i % cycleLength)]);
        out.writeByte ('T');
        out.writeByte (0);        // waveTag
        out.writeFloat (0.0f);    // waveValue
        out.writeByte ('E');
    }
    out.writeByte ('X');
    return out.getMemoryBlock();
}

juce::MemoryBlock createFile (const juce::Array<Cycle>& cycles)
{
    juce::MemoryOutputStream file;
    file.writeString (magic);
    {
        // The inner scope ends the compressor's life before the bytes are taken: its destructor
        // writes out the end of the zlib stream.
        const auto content = createContent (cycles);
        juce::GZIPCompressorOutputStream zlib (file, 9);   // zlib format (RFC 1950)
        zlib.write (content.getData(), content.getSize());
    }
    return file.getMemoryBlock();
}

bool write (const juce::File& file, const juce::Array<Cycle>& cycles)
{
    const auto bytes = createFile (cycles);
    return file.getParentDirectory().createDirectory().wasOk()
        && file.replaceWithData (bytes.getData(), bytes.getSize());
}
}

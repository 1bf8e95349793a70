#include "BridgeZlib.h"

#include <zlib.h>

juce::MemoryBlock BridgeZlib::deflate (const void* data, size_t size)
{
    juce::MemoryOutputStream out;
    {
        // Window bits 0: the zlib format at the default window.
        juce::GZIPCompressorOutputStream zip (out, -1, 0);
        zip.write (data, size);
        zip.flush();
    }
    return out.getMemoryBlock();
}

bool BridgeZlib::inflate (const void* data, size_t size, size_t maxBytes, juce::MemoryBlock& out)
{
    // zlib itself rather than the framework's stream, which cannot tell a damaged or cut-off stream from a
    // finished one.
    out.reset();
    z_stream z {};
    if (inflateInit (&z) != Z_OK)
        return false;

    z.next_in = static_cast<Bytef*> (const_cast<void*> (data));
    z.avail_in = (uInt) juce::jmin (size, (size_t) std::numeric_limits<uInt>::max());
    const bool whole = size <= (size_t) std::numeric_limits<uInt>::max();

    juce::MemoryOutputStream result (out, false);
    unsigned char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK)
    {
        z.next_out = chunk;
        z.avail_out = sizeof (chunk);
        status = ::inflate (&z, Z_NO_FLUSH);
        const size_t produced = sizeof (chunk) - z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        if (result.getDataSize() + produced > maxBytes)
        {
            status = Z_BUF_ERROR;
            break;
        }
        result.write (chunk, produced);
        if (status == Z_OK && z.avail_in == 0 && produced == 0)
            status = Z_BUF_ERROR;   // cut off: no input left and nothing more comes out
    }
    inflateEnd (&z);
    result.flush();
    return whole && status == Z_STREAM_END;
}

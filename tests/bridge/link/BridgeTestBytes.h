// Bytes for the bridge link's tests: hex written out by hand, encodings, and records read back from memory.
#pragma once

#include "bridge/link/BridgeFieldReader.h"
#include "wire/LinkBytes.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace BridgeTestBytes
{
    using Bytes = std::vector<uint8_t>;

    inline Bytes hex (const char* text)
    {
        juce::MemoryBlock mb;
        mb.loadFromHexString (text);
        return Bytes ((const uint8_t*) mb.getData(), (const uint8_t*) mb.getData() + mb.getSize());
    }

    inline Bytes bytesOf (const juce::MemoryBlock& mb)
    {
        return Bytes ((const uint8_t*) mb.getData(), (const uint8_t*) mb.getData() + mb.getSize());
    }

    inline Bytes bytesOf (const char* text)
    {
        return Bytes ((const uint8_t*) text, (const uint8_t*) text + strlen (text));
    }

    /** Runs read (BridgeFieldReader&) over the bytes; true when it succeeded and took every byte. */
    template <typename Read>
    bool readsWhole (const Bytes& bytes, Read read)
    {
        LinkReader r (bytes.data(), bytes.size());
        BridgeFieldReader::FromMemory fields (r);
        return read (fields) && r.getRemaining() == 0;
    }
}

#pragma once

#include "wire/LinkBytes.h"

#include <juce_core/juce_core.h>
#include <vector>

/** Bytes for the link's tests: a record's encoding, and bytes written out by hand in hex. */
namespace LinkTestBytes
{
    using Bytes = std::vector<uint8_t>;

    template <typename Record>
    Bytes encode (const Record& record)
    {
        Bytes out;
        LinkWriter w (out);
        record.write (w);
        return out;
    }

    inline Bytes hex (const char* text)
    {
        juce::MemoryBlock mb;
        mb.loadFromHexString (text);
        return Bytes ((const uint8_t*) mb.getData(), (const uint8_t*) mb.getData() + mb.getSize());
    }
}

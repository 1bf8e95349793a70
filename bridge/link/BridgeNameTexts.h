#pragma once

#include <juce_core/juce_core.h>

class BridgeFieldReader;

/** Texts in a zlib stream, each UTF-8 followed by a 0 byte: the handshake's name block and the ping pipe's
    program-names refresh (int64 size, then the stream). */
namespace BridgeNameTexts
{
    juce::MemoryBlock pack (const juce::StringArray& texts);

    /** Up to maxCount texts from the inflated bytes; the last may end with the bytes instead of a 0. Texts
        that are not UTF-8 read as empty. */
    juce::StringArray split (const void* data, size_t size, int maxCount);

    /** A program-names refresh after its announcing byte: up to maxCount names. False when the size is
        outside the format or the stream does not come whole or does not inflate. */
    bool receiveRefresh (BridgeFieldReader&, int maxCount, juce::StringArray& names);
}

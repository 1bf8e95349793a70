#pragma once

#include <juce_core/juce_core.h>

/** The link's compressed blocks: zlib streams (RFC 1950) at the default level. */
namespace BridgeZlib
{
    juce::MemoryBlock deflate (const void* data, size_t size);

    /** Inflates into out; false when the stream is broken or would inflate past maxBytes. */
    bool inflate (const void* data, size_t size, size_t maxBytes, juce::MemoryBlock& out);
}

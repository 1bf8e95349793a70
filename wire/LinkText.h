#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>

/** Text that arrives from the peer or from a file becomes a juce::String only once it is proven UTF-8:
    the framework's string code trusts its bytes and reads past them when they are not. */
namespace LinkText
{
    /** Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing above U+10FFFF,
        no sequence cut off at the end. Zero bytes are allowed (the framework ends the text there). */
    bool isValidUtf8 (const void* bytes, size_t numBytes) noexcept;

    /** The text of valid UTF-8, or an empty string when the bytes are not valid UTF-8. */
    juce::String fromUtf8 (const void* bytes, size_t numBytes);
}

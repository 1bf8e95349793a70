#pragma once

#include <juce_core/juce_core.h>

namespace MUtf8Text
{
    /** Text from bytes that should be UTF-8: every byte that starts no valid sequence (and every NUL)
        becomes U+FFFD, so the result is always a well-formed string of the same lines. */
    juce::String decode (const char* data, size_t size);
}

#pragma once

#include <cstddef>

/** A strict UTF-8 check for outside bytes. JUCE's own (CharPointer_UTF8::isValidString) lets overlong forms
    by, and a juce::String holding an overlong NUL disagrees with itself about its length: later calls read
    past its buffer. Text from stored files passes this check before it becomes a String. */
namespace MUtf8
{
    /** The length of the well-formed character starting at s (1 to 4 bytes), or 0 when none starts there:
        a stray or missing continuation byte, an overlong form, a surrogate or a code point past U+10FFFF. */
    int characterLength (const unsigned char* s, const unsigned char* end) noexcept;

    bool isValid (const void* data, size_t size) noexcept;
}

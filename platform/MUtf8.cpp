/*
 * Decodes one UTF-8 sequence from its lead byte and accepts only its shortest form; isValid
 * repeats that across the buffer, and an empty buffer passes.
 */
#include "MUtf8.h"

#include <cstdint>

int MUtf8::characterLength (const unsigned char* s, const unsigned char* end) noexcept
{
    if (s >= end)
        return 0;
    const unsigned c = *s;
    if (c < 0x80)
        return 1;
    int extra = 0;
    uint32_t code = 0, minimum = 0;
    if ((c & 0xE0) == 0xC0)      { extra = 1; code = c & 0x1F; minimum = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; code = c & 0x0F; minimum = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; code = c & 0x07; minimum = 0x10000; }
    else
        return 0;
    if (end - s <= extra)
        return 0;
    for (int i = 1; i <= extra; ++i)
    {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3Fu);
    }
    // minimum is the smallest code that needs this many bytes: C0 80 decodes to 0, below 0x80, and
    // is refused as overlong. ED A0 80 gives 0xD800, a surrogate.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return extra + 1;
}

bool MUtf8::isValid (const void* data, size_t size) noexcept
{
    const auto* s = static_cast<const unsigned char*> (data);
    const auto* end = s + size;
    while (s < end)
    {
        const int length = characterLength (s, end);
        if (length == 0)
            return false;
        s += length;
    }
    return true;
}

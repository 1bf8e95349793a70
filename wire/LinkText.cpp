/*
 * Checks bytes one character at a time: the lead byte gives the length and the lowest legal code,
 * and each following byte adds six bits. fromUtf8 builds a string only from bytes that pass.
 */
#include "LinkText.h"

bool LinkText::isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    const auto* p = static_cast<const uint8_t*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const uint8_t b = p[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra;
        uint32_t lowest;
        if ((b & 0xe0) == 0xc0)      { extra = 1; lowest = 0x80; }
        else if ((b & 0xf0) == 0xe0) { extra = 2; lowest = 0x800; }
        else if ((b & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; }
        else return false;   // a continuation byte, or 0xf8 and above

        // i is below numBytes here, so the subtraction cannot wrap.
        if (extra > numBytes - i - 1)
            return false;

        // For C3 A9, extra is 1: the mask 0x1f leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        uint32_t code = b & (0x3fu >> extra);
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3fu);
        }

        // C0 80 decodes to 0, below its lowest of 0x80, so it is refused as overlong.
        if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

juce::String LinkText::fromUtf8 (const void* bytes, size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! isValidUtf8 (bytes, numBytes))
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) numBytes);
}

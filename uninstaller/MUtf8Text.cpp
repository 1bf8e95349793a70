/*
 * Turns bytes of unknown quality into a well-formed string in one pass. decode asks sequenceLength
 * at each position, copies a valid sequence whole and puts a replacement character in place of a
 * byte that starts none.
 */
#include "MUtf8Text.h"

namespace
{
    /** The length of the valid sequence at p (at most left bytes), 0 when there is none. */
    size_t sequenceLength (const uint8_t* p, size_t left)
    {
        const auto lead = p[0];
        if (lead != 0 && lead < 0x80)
            return 1;
        size_t length = 0;
        uint32_t code = 0, minimum = 0;
        if ((lead & 0xe0) == 0xc0)      { length = 2; code = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; code = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; code = lead & 0x07u; minimum = 0x10000; }
        else return 0;
        if (length > left)
            return 0;
        // Each continuation byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac, which
        // is above the three-byte minimum of 0x800.
        for (size_t i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;
            code = (code << 6) | (p[i] & 0x3fu);
        }
        // The minimum refuses overlong forms: c0 80 has the right shape but yields code 0, below
        // 0x80.
        const bool surrogate = code >= 0xd800 && code <= 0xdfff;
        return (code < minimum || code > 0x10ffff || surrogate) ? 0 : length;
    }
}

juce::String MUtf8Text::decode (const char* data, size_t size)
{
    static const char replacement[] = "\xef\xbf\xbd";
    std::string clean;
    clean.reserve (size);
    const auto* bytes = reinterpret_cast<const uint8_t*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (bytes + i, size - i);
        if (length == 0)
        {
            clean += replacement;
            // Advances by one byte, not by the length the lead promised, so valid text right after
            // a broken lead is kept.
            ++i;
        }
        else
        {
            clean.append (data + i, length);
            i += length;
        }
    }
    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

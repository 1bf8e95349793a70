/*
 * Cuts a text to the wire limit, sends it behind its count, and rebuilds it through LinkText on
 * arrival. read assigns text only after both count and bytes have been taken, so a false return
 * leaves the old text in place.
 */
#include "EngineString.h"
#include "LinkBytes.h"
#include "LinkLimits.h"
#include "LinkText.h"

juce::String EngineString::limit (const juce::String& text)
{
    auto utf8 = text.toRawUTF8();
    auto numBytes = (int) text.getNumBytesAsUTF8();

    if (numBytes <= LinkLimits::maxStringBytes)
        return text;

    // Step back over continuation bytes (10xxxxxx) so the cut falls on a character boundary.
    int cut = LinkLimits::maxStringBytes;
    // With 1023 ASCII bytes and then a two-byte character, utf8[1024] is a continuation byte, so
    // cut drops to 1023.
    while (cut > 0 && (((unsigned char) utf8[cut]) & 0xC0) == 0x80)
        --cut;

    return juce::String::fromUTF8 (utf8, cut);
}

void EngineString::write (LinkWriter& w) const
{
    auto limited = limit (text);
    auto numBytes = (int) limited.getNumBytesAsUTF8();
    w.writeInt16 ((int16_t) numBytes);
    w.writeBytes (limited.toRawUTF8(), (size_t) numBytes);
}

bool EngineString::read (LinkReader& r)
{
    const auto count = r.readInt16();
    if (r.hasFailed() || count < 0 || count > LinkLimits::maxStringBytes)
        return false;

    auto* bytes = r.take ((size_t) count);
    if (bytes == nullptr)
        return false;

    text = LinkText::fromUtf8 (bytes, (size_t) count);
    return true;
}

/*
 * Packs lists of texts into a compressed block and takes them apart again. pack() and split()
 * depend on position alone, so empty texts are kept as entries. receiveRefresh() joins a sized
 * read from the link, inflation and split().
 */
#include "BridgeNameTexts.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "BridgeZlib.h"
#include "wire/LinkText.h"

juce::MemoryBlock BridgeNameTexts::pack (const juce::StringArray& texts)
{
    juce::MemoryOutputStream out;
    for (auto& t : texts)
        out.writeString (t);
    return BridgeZlib::deflate (out.getData(), out.getDataSize());
}

juce::StringArray BridgeNameTexts::split (const void* data, size_t size, int maxCount)
{
    juce::StringArray texts;
    const auto* p = static_cast<const char*> (data);
    size_t pos = 0;
    while (pos < size && texts.size() < maxCount)
    {
        size_t stop = pos;
        while (stop < size && p[stop] != 0)
            ++stop;
        // Two 0 bytes in a row give an empty text: A 0 0 B 0 splits into "A", "" and "B".
        texts.add (LinkText::fromUtf8 (p + pos, stop - pos));
        // Steps over the terminator; if the last text has none, pos ends up past size and the loop
        // stops.
        pos = stop + 1;
    }
    return texts;
}

bool BridgeNameTexts::receiveRefresh (BridgeFieldReader& fields, int maxCount, juce::StringArray& names)
{
    int64_t size = 0;
    if (! fields.readInt64 (size, BridgeTimeOuts::engineRefreshSizeMs) || size < 0
        || (uint64_t) size > BridgeProtocol::maxNameBlockBytes)
        return false;

    juce::MemoryBlock block ((size_t) size), texts;
    if (! fields.readField (block.getData(), block.getSize(), BridgeTimeOuts::engineRefreshBlockMs)
        || ! BridgeZlib::inflate (block.getData(), block.getSize(), BridgeProtocol::maxNameBlockBytes, texts))
        return false;

    // Replaced only after everything succeeded, so a failed refresh leaves the caller's names as
    // they were.
    names = split (texts.getData(), texts.getSize(), maxCount);
    return true;
}

#include "MStateInput.h"

#include <cstring>

juce::String MStateInput::readString()
{
    const auto left = remaining();
    const auto* start = left > 0 ? reader.take (0) : nullptr;
    const auto* zero = start != nullptr ? static_cast<const juce::uint8*> (std::memchr (start, 0, left)) : nullptr;
    if (zero == nullptr)
    {
        failed = true;
        return {};
    }
    const auto length = (size_t) (zero - start);
    reader.take (length + 1);

    // Only UTF-8 that encodes back to the same bytes: other bytes would be saved as something else (an
    // overlong zero even cuts the string short), and the blob written next could not be read.
    auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) length);
    if (text.getNumBytesAsUTF8() != length || std::memcmp (text.toRawUTF8(), start, length) != 0)
    {
        failed = true;
        return {};
    }
    return text;
}

void MStateInput::readBytes (juce::MemoryBlock& destination, size_t size)
{
    destination.reset();
    if (auto* at = reader.take (size); at != nullptr && size > 0)
        destination.append (at, size);
}

int MStateInput::readCount (size_t minimumBytes) noexcept
{
    const auto count = readInt64();
    if (! ok() || count < 0 || (juce::uint64) count > remaining() / juce::jmax ((size_t) 1, minimumBytes))
    {
        failed = true;
        return 0;
    }
    return (int) count;
}

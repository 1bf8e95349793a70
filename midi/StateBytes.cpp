/*
 * Builds and reads the numbers byte by byte with shifts, so the stored order does not depend on
 * the machine's own. Both readers check the bounds before they touch the data; the writers check
 * nothing, so the caller must supply 8 writable bytes for a double and 4 for an int32.
 */
#include "StateBytes.h"

#include <cstring>

namespace
{
template <typename Unsigned>
void writeLittleEndian (uint8_t* dest, Unsigned bits) noexcept
{
    for (size_t i = 0; i < sizeof (Unsigned); ++i)
        dest[i] = (uint8_t) (bits >> (8 * i));
}

template <typename Unsigned>
Unsigned readLittleEndian (const uint8_t* src) noexcept
{
    Unsigned bits = 0;
    for (size_t i = 0; i < sizeof (Unsigned); ++i)
        bits |= (Unsigned) src[i] << (8 * i);
    return bits;
}

bool fits (size_t size, size_t offset, size_t width) noexcept
{
    // Subtracting after the first test avoids the wrap-around that offset + width could have. With
    // size 10, offset 8 and width 4 it compares 4 <= 2 and gives false.
    return offset <= size && width <= size - offset;
}
}

void StateBytes::writeDouble (uint8_t* dest, double v) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    writeLittleEndian (dest, bits);
}

void StateBytes::writeInt32 (uint8_t* dest, int32_t v) noexcept
{
    writeLittleEndian (dest, (uint32_t) v);
}

double StateBytes::readDouble (const uint8_t* data, size_t size, size_t offset) noexcept
{
    if (data == nullptr || ! fits (size, offset, 8))
        return 0.0;
    const auto bits = readLittleEndian<uint64_t> (data + offset);
    double v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

int32_t StateBytes::readInt32 (const uint8_t* data, size_t size, size_t offset) noexcept
{
    if (data == nullptr || ! fits (size, offset, 4))
        return 0;
    return (int32_t) readLittleEndian<uint32_t> (data + offset);
}

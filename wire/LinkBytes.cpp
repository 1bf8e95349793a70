/*
 * Encodes numbers low byte first into a growing vector and decodes them from a borrowed memory
 * range. The writer reaches its vector through grab; the reader goes through take, which moves the
 * position and sets the failure flag. After one failed take, later number reads yield 0 without
 * moving, so a caller can read several fields and test hasFailed once.
 */
#include "LinkBytes.h"

#include <cstring>

LinkWriter::LinkWriter (std::vector<uint8_t>& target, bool append)
    : block (target)
{
    if (! append)
        block.clear();
}

// The returned pointer holds only until the next grab, since resize may move the vector's storage.
uint8_t* LinkWriter::grab (size_t numBytes)
{
    auto start = block.size();
    block.resize (start + numBytes);
    return block.data() + start;
}

void LinkWriter::writeUint8 (uint8_t v)     { *grab (1) = v; }
void LinkWriter::writeInt16 (int16_t v)     { writeUint16 ((uint16_t) v); }

void LinkWriter::writeUint16 (uint16_t v)
{
    auto* p = grab (2);
    p[0] = (uint8_t) v;
    p[1] = (uint8_t) (v >> 8);
}

void LinkWriter::writeInt32 (int32_t v)
{
    auto u = (uint32_t) v;
    auto* p = grab (4);
    // 0x01020304 is stored as 04 03 02 01, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (u >> (8 * i));
}

void LinkWriter::writeInt64 (int64_t v)
{
    auto u = (uint64_t) v;
    auto* p = grab (8);
    for (int i = 0; i < 8; ++i)
        p[i] = (uint8_t) (u >> (8 * i));
}

void LinkWriter::writeFloat32 (float v)
{
    // The bit pattern is copied, not converted: 1.0f becomes 0x3F800000 and goes out as 00 00 80
    // 3F.
    uint32_t u;
    std::memcpy (&u, &v, 4);
    writeInt32 ((int32_t) u);
}

void LinkWriter::writeFloat64 (double v)
{
    uint64_t u;
    std::memcpy (&u, &v, 8);
    writeInt64 ((int64_t) u);
}

void LinkWriter::writeBytes (const void* src, size_t numBytes)
{
    if (numBytes > 0)
        std::memcpy (grab (numBytes), src, numBytes);
}

void LinkWriter::writeZeros (size_t numBytes)
{
    if (numBytes > 0)
        std::memset (grab (numBytes), 0, numBytes);
}

//==============================================================================
LinkReader::LinkReader (const void* d, size_t s) noexcept
    : data (static_cast<const uint8_t*> (d)), size (d != nullptr ? s : 0)
{
}

const uint8_t* LinkReader::take (size_t numBytes)
{
    // Comparing with what remains avoids an overflow in position + numBytes; position never passes
    // size, so the subtraction cannot wrap.
    if (failed || numBytes > size - position)
    {
        failed = true;
        return nullptr;
    }

    auto* p = data + position;
    position += numBytes;
    return p;
}

uint8_t LinkReader::readUint8()
{
    auto* p = take (1);
    return p != nullptr ? p[0] : 0;
}

int16_t LinkReader::readInt16()   { return (int16_t) readUint16(); }

uint16_t LinkReader::readUint16()
{
    auto* p = take (2);
    return p != nullptr ? (uint16_t) (p[0] | (p[1] << 8)) : 0;
}

int32_t LinkReader::readInt32()
{
    auto* p = take (4);
    if (p == nullptr)
        return 0;

    uint32_t u = 0;
    // Each byte is widened to uint32_t first, so the shift by 24 cannot run into the sign bit of
    // an int.
    for (int i = 0; i < 4; ++i)
        u |= (uint32_t) p[i] << (8 * i);
    return (int32_t) u;
}

int64_t LinkReader::readInt64()
{
    auto* p = take (8);
    if (p == nullptr)
        return 0;

    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= (uint64_t) p[i] << (8 * i);
    return (int64_t) u;
}

float LinkReader::readFloat32()
{
    auto u = (uint32_t) readInt32();
    float v;
    std::memcpy (&v, &u, 4);
    return v;
}

double LinkReader::readFloat64()
{
    auto u = (uint64_t) readInt64();
    double v;
    std::memcpy (&v, &u, 8);
    return v;
}

bool LinkReader::readBytes (void* dest, size_t numBytes)
{
    auto* p = take (numBytes);
    if (p == nullptr)
        return false;
    if (numBytes > 0)
        std::memcpy (dest, p, numBytes);
    return true;
}

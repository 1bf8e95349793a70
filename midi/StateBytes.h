#pragma once

#include <cstddef>
#include <cstdint>

/** Little-endian fields of the processors' state blobs; reads past the end give 0. */
class StateBytes
{
public:
    static void writeDouble (uint8_t* dest, double v) noexcept;
    static void writeInt32 (uint8_t* dest, int32_t v) noexcept;

    /** The double at offset, or 0 when its 8 bytes are not all inside size. */
    static double readDouble (const uint8_t* data, size_t size, size_t offset) noexcept;
    /** The 32-bit signed number at offset, or 0 when its 4 bytes are not all inside size. */
    static int32_t readInt32 (const uint8_t* data, size_t size, size_t offset) noexcept;
};

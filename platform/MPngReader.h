#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** Decodes PNG bytes on the system libpng, and nothing but PNG: the one image decoder for outside bytes
    (skin images, "InitScreen.png"). Every libpng error ends in our own longjmp back to the caller, so a
    truncated or damaged file is an error text, never a crash. Images wider or taller than maxSide, or of
    more than maxPixels (knob film strips are tall), are refused before any pixel memory is taken.
*/
namespace MPngReader
{
    constexpr uint32_t maxSide = 65535;
    constexpr uint64_t maxPixels = 1u << 25;

    struct Image
    {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> argb;   // premultiplied 0xAARRGGBB, row by row, width * height entries
    };

    /** True and the image, or false and why (image left empty). */
    bool decode (const void* data, size_t size, Image& image, std::string& problem);

    /** True when the bytes start with the PNG signature. */
    bool hasSignature (const void* data, size_t size) noexcept;
}

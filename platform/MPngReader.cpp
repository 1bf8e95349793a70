/*
 * Decodes an in-memory PNG into premultiplied 0xAARRGGBB pixels through libpng. The decode entry
 * point checks the signature, sets up libpng and owns all buffers, while run does the libpng calls
 * that may jump out on an error. A Source record is shared by the callbacks: it holds the input
 * bytes, the read position and the error text that decode later hands back. Pixels first arrive as
 * plain RGBA and are premultiplied only after libpng has been torn down.
 */
#include "MPngReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace
{
    struct Source
    {
        const unsigned char* data;
        size_t size, used;
        char error[160];
    };

    // libpng requires that its error handler does not return. The text is copied into the fixed
    // buffer, cut to fit, because the jump abandons the frames that may own the message.
    [[noreturn]] void onError (png_structp png, png_const_charp message)
    {
        auto* source = static_cast<Source*> (png_get_error_ptr (png));
        std::snprintf (source->error, sizeof (source->error), "%s", message != nullptr ? message : "libpng error");
        png_longjmp (png, 1);
    }

    void onWarning (png_structp, png_const_charp) {}

    void readBytes (png_structp png, png_bytep out, png_size_t count)
    {
        auto* source = static_cast<Source*> (png_get_io_ptr (png));
        // Subtracting keeps the test free of overflow: used never exceeds size, whereas used +
        // count could wrap for a huge count.
        if (count > source->size - source->used)
            png_error (png, "file ends early");
        std::memcpy (out, source->data + source->used, count);
        source->used += count;
    }

    /** Everything between setjmp and longjmp: no object with a destructor is made in here, the vectors
        live in the caller. Returns false with source.error set on any libpng error. */
    bool run (png_structp png, png_infop info, Source& source, MPngReader::Image& image,
              std::vector<png_bytep>& rows, std::vector<unsigned char>& pixels)
    {
        // Returns 0 on the direct call and 1 when onError jumps back, so a failure at any later
        // step ends here.
        if (setjmp (png_jmpbuf (png)))
            return false;

        png_set_read_fn (png, &source, readBytes);
        png_set_user_limits (png, MPngReader::maxSide, MPngReader::maxSide);
        png_set_chunk_malloc_max (png, 8u << 20);
        png_read_info (png, info);

        png_uint_32 width = 0, height = 0;
        int depth = 0, colourType = 0, interlace = 0;
        png_get_IHDR (png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
        if (width == 0 || height == 0)
            png_error (png, "empty image");
        if ((uint64_t) width * height > MPngReader::maxPixels)
            png_error (png, "image too large");

        // Every form becomes 8-bit RGBA.
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb (png);
        if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8 (png);
        if (png_get_valid (png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha (png);
        if (depth == 16)
            png_set_strip_16 (png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);
        // Adds an opaque alpha byte to rows that have none, so every pixel is four bytes.
        png_set_filler (png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling (png);
        png_read_update_info (png, info);
        // The row pointers below assume exactly width * 4 bytes each; a longer row would write
        // past its slot.
        if (png_get_rowbytes (png, info) != (size_t) width * 4)
            png_error (png, "unexpected row layout");

        pixels.resize ((size_t) width * height * 4);
        rows.resize (height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.data() + (size_t) y * width * 4;
        png_read_image (png, rows.data());
        // Reads on to the closing chunk, so a file cut off after its pixel data still fails.
        png_read_end (png, nullptr);

        image.width = width;
        image.height = height;
        return true;
    }
}

bool MPngReader::hasSignature (const void* data, size_t size) noexcept
{
    return data != nullptr && size >= 8 && png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) == 0;
}

bool MPngReader::decode (const void* data, size_t size, Image& image, std::string& problem)
{
    image = {};
    if (! hasSignature (data, size))
    {
        problem = "not a PNG image";
        return false;
    }

    Source source { static_cast<const unsigned char*> (data), size, 0, { 0 } };
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    if (png == nullptr)
    {
        problem = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        problem = "out of memory";
        return false;
    }

    // Declared outside run because a longjmp skips destructors; here they are freed on every path.
    std::vector<png_bytep> rows;
    std::vector<unsigned char> pixels;
    bool ok = false;
    try
    {
        ok = run (png, info, source, image, rows, pixels);
    }
    catch (const std::bad_alloc&)
    {
        std::snprintf (source.error, sizeof (source.error), "out of memory");
    }
    png_destroy_read_struct (&png, &info, nullptr);

    if (! ok)
    {
        image = {};
        problem = source.error[0] != 0 ? source.error : "damaged PNG image";
        return false;
    }

    image.argb.resize ((size_t) image.width * image.height);
    for (size_t i = 0; i < image.argb.size(); ++i)
    {
        const unsigned char* px = pixels.data() + i * 4;
        const uint32_t a = px[3];
        // Adding 127 rounds to nearest: c = 200 with a = 128 gives 25727 / 255 = 100. The result
        // never exceeds a.
        const auto premultiply = [a] (uint32_t c) { return (c * a + 127) / 255; };
        image.argb[i] = (a << 24) | (premultiply (px[0]) << 16) | (premultiply (px[1]) << 8) | premultiply (px[2]);
    }
    return true;
}

/*
 * Compares each new frame with a kept copy of the last one and passes only the differing rows to
 * the encoder. A row is copied into the kept image as it is added, so that image follows what was
 * encoded, and later comparisons depend on it.
 */
#include "FrameDiff.h"
#include "engine/link/FrameEncoder.h"
#include "engine/link/FrameReply.h"

#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

FrameDiff::FrameDiff()
{
    resize (200, 200);
}

FrameDiff::~FrameDiff() = default;

void FrameDiff::resize (int width, int height)
{
    // The pixel view refers to the old image, so it is released before that image is replaced.
    previousPixels.reset();
    previous = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    previousPixels = std::make_unique<juce::Image::BitmapData> (previous, juce::Image::BitmapData::readWrite);
}

void FrameDiff::forgetPrevious()
{
    sendEveryRow = true;
}

void FrameDiff::encode (const juce::Image& frame, FrameEncoder& out)
{
    encode (frame, out, { 0, frame.getHeight() });
}

void FrameDiff::encode (const juce::Image& frame, FrameEncoder& out, juce::Range<int> rowsToCompare)
{
    const int width = frame.getWidth(), height = frame.getHeight();
    if (width != previous.getWidth() || height != previous.getHeight())
    {
        resize (width, height);
        // The caller's range was relative to a frame of the old size, so it is widened to the full
        // height.
        rowsToCompare = { 0, height };
    }
    if (sendEveryRow)
        rowsToCompare = { 0, height };
    // Keeps the row pointers below inside both images, whatever range the caller gave.
    rowsToCompare = rowsToCompare.getIntersectionWith ({ 0, height });

    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) width * FrameReply::bytesPerPixel;

    out.begin (width, height);

    for (int y = rowsToCompare.getStart(); y < rowsToCompare.getEnd(); ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        auto* kept = previousPixels->getLinePointer (y);

        if (sendEveryRow || rowDiffers (row, kept, rowBytes))
        {
            out.addRow (y, row);
            std::memcpy (kept, row, rowBytes);
        }
    }

    out.end();
    // Cleared only after the loop, because each row tests it.
    sendEveryRow = false;
}

bool FrameDiff::rowDiffersReference (const uint8_t* a, const uint8_t* b, size_t numBytes) noexcept
{
    for (size_t i = 0; i < numBytes; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}

bool FrameDiff::rowDiffers (const uint8_t* a, const uint8_t* b, size_t numBytes) noexcept
{
    size_t i = 0;

   #if defined (__SSE2__)
    // For 40 bytes, two steps cover 32 and the last 8 go to the byte loop; the bound keeps a load
    // from passing the row's end.
    for (; i + 16 <= numBytes; i += 16)
    {
        const auto va = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a + i));
        const auto vb = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + i));
        if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (va, vb)) != 0xffff)
            return true;
    }
   #endif

    return rowDiffersReference (a + i, b + i, numBytes - i);
}

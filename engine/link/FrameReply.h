#pragma once

#include <cstddef>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** The engine's answer to a frame request on the image pipe, and its head: int16 loading state (-100 once
    loaded), int16 frame width. Width 0 means no new frame and nothing follows; otherwise int16 height, the
    changed rows (int16 row index, then width x 4 pixel bytes each) and a terminator: int16 -1, or int16 -2
    and the window title as an EngineString. FrameEncoder writes a whole reply, FrameDecoder reads one. */
struct FrameReply
{
    static constexpr size_t wireSize = 4;
    static constexpr int16_t loadingDone = -100;

    /** Terminators in place of a row index. */
    static constexpr int16_t endOfRows = -1;
    static constexpr int16_t titleFollows = -2;

    /** Pixels are JUCE's ARGB pixels as stored in memory (premultiplied; blue, green, red, alpha). */
    static constexpr int bytesPerPixel = 4;
    /** Largest width or height a receiver accepts; int16 could say more, no editor is that large. */
    static constexpr int maxSide = 4096;
    /** Most rows a receiver takes from one frame. */
    static constexpr int maxRows = 10000;

    int16_t loading = loadingDone;
    int16_t width = 0;

    void write (LinkWriter&) const;
    bool read (LinkReader&);

    static bool isValidSize (int width, int height) noexcept
    {
        return width >= 1 && width <= maxSide && height >= 1 && height <= maxSide;
    }
};

// FrameDiff: the image-pipe thread's copy of the last frame sent, and the rows of a new frame that differ.
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstddef>
#include <cstdint>
#include <memory>

class FrameEncoder;

/** Keeps the frame as the shell last received it and writes only the rows of a new frame that differ from
    it, copying them in as they go. Used by the image-pipe thread alone. */
class FrameDiff
{
public:
    FrameDiff();
    ~FrameDiff();

    /** Writes a whole frame reply for frame: its size, every row that differs, the terminator. A frame of
        another size than the previous one is compared with an all-zero image of its size. */
    void encode (const juce::Image& frame, FrameEncoder&);
    /** The same, comparing only the rows in rowsToCompare: the caller knows the others did not change
        since the last frame it gave. A new size or a forgotten frame still sends every row. */
    void encode (const juce::Image& frame, FrameEncoder&, juce::Range<int> rowsToCompare);

    /** The shell dropped its image: the next frame carries every row. (The shell's new image starts all
        zero, so a baseline of any colour would leave the rows of that colour unsent.) */
    void forgetPrevious();

    /** Whether two rows of numBytes differ: 16 bytes at a time (SSE2), then byte by byte. */
    static bool rowDiffers (const uint8_t* a, const uint8_t* b, size_t numBytes) noexcept;
    /** The same, byte by byte: the reference the vector form is tested against. */
    static bool rowDiffersReference (const uint8_t* a, const uint8_t* b, size_t numBytes) noexcept;

private:
    void resize (int width, int height);

    juce::Image previous;
    std::unique_ptr<juce::Image::BitmapData> previousPixels;
    bool sendEveryRow = false;
};

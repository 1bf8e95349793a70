#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

/** Writes one frame reply (layout: FrameReply.h) into memory, so the engine sends it with one write: begin,
    the changed rows in any order, end. */
class FrameEncoder
{
public:
    explicit FrameEncoder (std::vector<uint8_t>& target) : out (target) {}

    /** The whole reply when there is no new frame: loading done, width 0. */
    void writeNoFrame();

    /** Starts a frame of this size: loading done, width, height. */
    void begin (int width, int height);
    /** One row: its index and width x 4 bytes of pixels. */
    void addRow (int index, const uint8_t* pixels);
    /** The terminator; a non-empty title goes with it. */
    void end (const juce::String& title = {});

    int getNumRows() const noexcept   { return numRows; }

private:
    std::vector<uint8_t>& out;
    int frameWidth = 0, numRows = 0;
};

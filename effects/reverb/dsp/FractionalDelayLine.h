#pragma once

#include <cstddef>
#include <vector>

// The echo's delay line: holds length + 1 samples; the delay is set in (fractional) samples and applied by
// placing the read index relative to the write index.
class FractionalDelayLine
{
public:
    // Allocates (only when growing), clears and sets a delay of 1. Not for the audio thread.
    void resize (int newLength);
    void clear() noexcept;
    void setDelay (double samples) noexcept;

    int getLength() const noexcept { return length; }

    // Writes x, then reads the delayed value. Outputs 0 until the line has a buffer.
    float process (float x) noexcept
    {
        if (busy)
            return 0.0f;
        buffer[(std::size_t) writeIndex] = x;
        if (++writeIndex >= size)
            writeIndex = 0;
        const float y = buffer[(std::size_t) readIndex];
        if (++readIndex >= size)
            readIndex = 0;
        return y;
    }

private:
    static constexpr int spare = 10;

    std::vector<float> buffer;
    int length = 0;
    int size = 0;   // length + 1
    int writeIndex = 0;
    int readIndex = 0;
    bool busy = true;
};

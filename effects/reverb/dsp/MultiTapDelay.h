#pragma once

#include <memory>

// A delay line of the plate reverb on a fixed buffer of maxLength floats, so lengths can change without
// allocating. The write index advances by one per sample and wraps at the length; read taps move with it:
// a tap started at offset t reads the slot t places ahead of the write index.
class MultiTapDelay
{
public:
    static constexpr int maxLength = 96000;
    static constexpr int maxTaps = 7;

    MultiTapDelay();

    // Clears the part of the buffer written since the last clear and restarts at index 0.
    void clear() noexcept;

    // Lengths are clamped to 0..maxLength. The write index keeps its place and wraps on its next step.
    void setLength (int newLength) noexcept
    {
        length = newLength < 0 ? 0 : (newLength > maxLength ? maxLength : newLength);
        if (length > used)
            used = length;
    }

    // Restarts the line at index 0 with new tap offsets (clamped to the line).
    void setTaps (const int* offsets, int count) noexcept;
    void restart() noexcept { index = 0; }

    int getLength() const noexcept { return length; }
    int getTapOffset (int tap) const noexcept { return taps[tap]; }

    float readTap (int tap) const noexcept
    {
        int pos = index + taps[tap];
        if (pos >= length)
            pos -= length;
        return buffer[pos];
    }

    // Plain delay: reads before it writes.
    float delay (float x) noexcept
    {
        const float y = buffer[index];
        buffer[index] = x;
        advance();
        return y;
    }

    // Allpass with coefficient g.
    float allpass (float x, float g) noexcept
    {
        const float y = buffer[index] - g * x;
        buffer[index] = x + g * y;
        advance();
        return y;
    }

private:
    void advance() noexcept
    {
        if (++index >= length)
            index = 0;
    }

    std::unique_ptr<float[]> buffer;
    int length = 0;
    int index = 0;
    int used = 1;   // every slot from here on is zero; a zero-length line still uses slot 0
    int taps[maxTaps] {};
};

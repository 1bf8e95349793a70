#pragma once

#include <algorithm>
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

    // Block access for the plate's block path, which processes runs of samples that never read a slot the
    // same run writes. A run of n slots starts `ahead` places past the write index (0 <= ahead <= length)
    // and wraps at the length; fn (slots, first, count) is called for its contiguous pieces, `first` being
    // the piece's offset in the run.
    template <typename Fn>
    void forRun (int ahead, int n, Fn&& fn)
    {
        if (length <= 0)
            return;
        int start = index + ahead;
        if (start >= length)
            start -= length;
        for (int done = 0; done < n;)
        {
            const int count = std::min (n - done, length - start);
            fn (buffer.get() + start, done, count);
            done += count;
            start = 0;
        }
    }
    int getIndex() const noexcept { return index; }
    // The slot the next delay or allpass call reads and writes.
    float& writeSlot() noexcept { return buffer[index]; }
    // Advances the write index by n samples (0 <= n <= length), as n calls of delay would.
    void skip (int n) noexcept
    {
        index += n;
        if (index >= length)
            index -= length;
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

#pragma once

#include <juce_core/juce_core.h>

/** The saved state of the built-in dual reverb: int32 count, then count float32 values, little-endian. */
namespace MDualEffectState
{
    /** Replaces the block's content with the values. */
    void write (const float* values, int count, juce::MemoryBlock& destination);

    /** Reads the values in order into values[0 .. capacity): a count above capacity stops at capacity, and
        values the data does not hold in full are left alone. Returns how many were set. */
    int read (const void* data, size_t size, float* values, int capacity);
}

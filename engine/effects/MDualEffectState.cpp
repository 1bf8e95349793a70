/*
 * Packs a list of floats behind its count and unpacks it again, accepting data that is shorter or
 * longer than expected.
 */
#include "MDualEffectState.h"

void MDualEffectState::write (const float* values, int count, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out (destination, false);
    out.writeInt (count);
    for (int i = 0; i < count; ++i)
        out.writeFloat (values[i]);
}

int MDualEffectState::read (const void* data, size_t size, float* values, int capacity)
{
    if (data == nullptr || size < 4)
        return 0;
    juce::MemoryInputStream in (data, size, false);
    // A negative stored count fails the loop's first test, so nothing is set and 0 is returned.
    const int count = juce::jmin (in.readInt(), capacity);
    int done = 0;
    while (done < count && in.getNumBytesRemaining() >= 4)
        values[done++] = in.readFloat();
    return done;
}

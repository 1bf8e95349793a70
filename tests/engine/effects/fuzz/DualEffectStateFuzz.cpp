// The built-in dual reverb's saved state, read as the state reader hands it over.
#include "engine/effects/MDualEffectState.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    float values[4] = { 0.18f, 0.4f, 0.84f, 0.1f };
    const int count = MDualEffectState::read (data, size, values, 4);
    // Each value read needs four bytes after the four-byte count, so a result of 2 needs at least
    // 12 bytes of input.
    if (count < 0 || count > 4 || (count > 0 && size < 4 + 4 * (size_t) count))
        std::abort();

    juce::MemoryBlock written;
    MDualEffectState::write (values, 4, written);
    float again[4] = {};
    if (MDualEffectState::read (written.getData(), written.getSize(), again, 4) != 4)
        std::abort();
    // Compares bytes because the input can put NaN into a value, and NaN never equals itself.
    for (int i = 0; i < 4; ++i)
        if (std::memcmp (&again[i], &values[i], sizeof (float)) != 0)
            std::abort();
    return 0;
}

#pragma once

#include <cstdint>
#include <vector>

/** Bytes that differ from their neighbours and repeat only every 251 bytes, so a lost, doubled or swapped
    slice shows when a block is compared. Shared by the tests and the helper program. */
inline uint8_t testPatternByte (size_t index)
{
    return (uint8_t) ((index % 251) * 7 + 3);
}

inline std::vector<uint8_t> makeTestPattern (size_t size)
{
    std::vector<uint8_t> bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = testPatternByte (i);
    return bytes;
}

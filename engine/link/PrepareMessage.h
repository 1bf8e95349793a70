#pragma once

#include <cstddef>
#include <cstdint>

class LinkWriter;

/** The prepare message on the audio pipe: message byte 13, float64 sample rate, int16 block size. */
struct PrepareMessage
{
    /** Bytes after the message byte. */
    static constexpr size_t fieldBytes = 10;

    double sampleRate = 44100.0;
    int16_t blockSize = 0;

    /** Writes the message byte and both fields; the block size is limited to what an int16 can say. */
    static void write (LinkWriter&, double sampleRate, int blockSize);

    /** Reads the fields that follow the message byte. False when the rate is not a positive finite
        number or the block size is not positive: the engine keeps its previous preparation then. */
    bool parseFields (const uint8_t* fields);
};

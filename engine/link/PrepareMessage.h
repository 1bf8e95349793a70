#pragma once

#include <cstddef>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** The prepare message on the audio pipe: message byte 13, float64 sample rate, int16 block size. */
struct PrepareMessage
{
    /** Bytes after the message byte, which the receiver has already taken to know what follows. */
    static constexpr size_t wireSize = 10;

    double sampleRate = 44100.0;
    int16_t blockSize = 0;

    PrepareMessage() = default;
    /** The block size is limited to what an int16 can say. */
    PrepareMessage (double rate, int size);

    /** Writes the message byte and both fields. */
    void write (LinkWriter&) const;
    /** Reads the fields that follow the message byte; false when they are short. */
    bool read (LinkReader&);

    /** False when the rate is not a positive finite number or the block size is not positive: the engine
        keeps its previous preparation then. */
    bool isUsable() const;
};

#pragma once

#include <cstddef>
#include <cstdint>

class BridgeFieldReader;
class LinkWriter;

/** The prepare message 'N' on the stream pipe (engine to bridge): float64 sample rate, int64 block size.
    Sent before the first block after a launch and after every prepare of the proxy. */
struct BridgePrepareMessage
{
    double sampleRate = 44100.0;
    int64_t blockSize = 128;

    /** Writes the type byte and both fields. */
    void write (LinkWriter&) const;
    /** Reads the fields after the type byte, which the receiver has already taken. */
    bool receive (BridgeFieldReader&);

    /** The block size as the bridge uses it: the low 32 bits. */
    int getBlockSize() const noexcept   { return (int) (uint32_t) blockSize; }

    /** False when the rate is not a positive finite number or the block size is not positive: the bridge
        keeps its previous preparation then. */
    bool isUsable() const noexcept;
};

/*
 * Packs the sample rate and block size into link bytes and back, leaving the check of the values
 * to a separate call.
 */
#include "PrepareMessage.h"
#include "EngineProtocol.h"
#include "wire/LinkBytes.h"

#include <algorithm>
#include <cmath>

// Clamping comes before the cast, so 40000 becomes 32767 instead of wrapping to a negative size.
PrepareMessage::PrepareMessage (double rate, int size)
    : sampleRate (rate), blockSize ((int16_t) std::clamp (size, 0, 32767))
{
}

void PrepareMessage::write (LinkWriter& w) const
{
    w.writeUint8 (EngineProtocol::prepareMessage);
    w.writeFloat64 (sampleRate);
    w.writeInt16 (blockSize);
}

bool PrepareMessage::read (LinkReader& r)
{
    sampleRate = r.readFloat64();
    blockSize = r.readInt16();
    return ! r.hasFailed();
}

bool PrepareMessage::isUsable() const
{
    // Infinity would pass the test for above 0, hence isfinite.
    return std::isfinite (sampleRate) && sampleRate > 0 && blockSize > 0;
}

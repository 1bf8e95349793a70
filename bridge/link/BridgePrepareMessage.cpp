/*
 * Writes, reads and checks the sample rate and block size that prepare the bridge.
 */
#include "BridgePrepareMessage.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "wire/LinkBytes.h"

#include <cmath>

void BridgePrepareMessage::write (LinkWriter& w) const
{
    w.writeUint8 (BridgeProtocol::prepareMessage);
    w.writeFloat64 (sampleRate);
    w.writeInt64 (blockSize);
}

bool BridgePrepareMessage::receive (BridgeFieldReader& fields)
{
    const int t = BridgeTimeOuts::streamFieldMs;
    // The order must match write(); if the second read fails, sampleRate already holds the new
    // value.
    return fields.readFloat64 (sampleRate, t) && fields.readInt64 (blockSize, t);
}

bool BridgePrepareMessage::isUsable() const noexcept
{
    // Tests the truncated size: 4294967296 has low 32 bits of 0 and is refused.
    return std::isfinite (sampleRate) && sampleRate > 0 && getBlockSize() > 0;
}

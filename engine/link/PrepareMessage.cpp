#include "PrepareMessage.h"
#include "EngineProtocol.h"
#include "LinkBytes.h"

#include <algorithm>
#include <cmath>

void PrepareMessage::write (LinkWriter& w, double rate, int size)
{
    w.writeUint8 (EngineProtocol::prepareMessage);
    w.writeFloat64 (rate);
    w.writeInt16 ((int16_t) std::clamp (size, 0, 32767));
}

bool PrepareMessage::parseFields (const uint8_t* fields)
{
    LinkReader r (fields, fieldBytes);
    sampleRate = r.readFloat64();
    blockSize = r.readInt16();
    return std::isfinite (sampleRate) && sampleRate > 0 && blockSize > 0;
}

/*
 * Moves one change as eight bytes; a short read zeroes whatever is missing and returns false.
 */
#include "EngineParamChange.h"
#include "LinkBytes.h"

void EngineParamChange::write (LinkWriter& w) const
{
    w.writeFloat32 (value);
    w.writeInt32 (index);
}

bool EngineParamChange::read (LinkReader& r)
{
    value = r.readFloat32();
    index = r.readInt32();
    return ! r.hasFailed();
}

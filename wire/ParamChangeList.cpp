/*
 * Writes from records but reads into wire, leaving the changes encoded until operator[] decodes
 * one. The received bytes must therefore outlive the list.
 */
#include "ParamChangeList.h"
#include "LinkBytes.h"

#include <algorithm>

void ParamChangeList::write (LinkWriter& w) const
{
    const int n = records != nullptr ? std::clamp (count, 0, maxCount) : 0;
    w.writeInt16 ((int16_t) n);
    for (int i = 0; i < n; ++i)
        records[i].write (w);
}

bool ParamChangeList::read (LinkReader& r)
{
    records = nullptr;
    count = r.readInt16();
    if (r.hasFailed() || count < 0)
        return false;

    wire = r.take ((size_t) count * EngineParamChange::wireSize);
    return wire != nullptr;
}

// i must lie within 0..count - 1; change 2 starts at byte 16 of wire.
EngineParamChange ParamChangeList::operator[] (int i) const
{
    LinkReader r (wire + (size_t) i * EngineParamChange::wireSize, EngineParamChange::wireSize);
    EngineParamChange c;
    c.read (r);
    return c;
}

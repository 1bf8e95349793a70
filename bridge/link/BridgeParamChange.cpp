/*
 * Moves lists of parameter changes over the stream pipe, leaving the writing and the size
 * calculation to the engine link's ParamChangeList and reading the records one at a time.
 */
#include "BridgeParamChange.h"
#include "BridgeFieldReader.h"
#include "wire/LinkBytes.h"
#include "wire/ParamChangeList.h"

void BridgeChangeList::write (LinkWriter& w, const BridgeParamChange* changes, int count)
{
    ParamChangeList list;
    list.records = changes;
    list.count = count;
    list.write (w);
}

bool BridgeChangeList::receive (BridgeFieldReader& fields, std::vector<BridgeParamChange>& out, int timeOutMs)
{
    out.clear();
    int16_t count = 0;
    if (! fields.readInt16 (count, timeOutMs) || count < 0)
        return false;

    uint8_t bytes[BridgeParamChange::wireSize];
    for (int i = 0; i < count; ++i)
    {
        // The time-out applies to each record, not to the whole list. When one fails, out still
        // holds the records before it, so the result must be checked before using them.
        if (! fields.readField (bytes, sizeof (bytes), timeOutMs))
            return false;
        LinkReader r (bytes, sizeof (bytes));
        BridgeParamChange c;
        c.read (r);
        out.push_back (c);
    }
    return true;
}

size_t BridgeChangeList::wireSize (int count)
{
    return ParamChangeList::wireSize (count);
}

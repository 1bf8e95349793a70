#pragma once

// BridgeParamChange: one parameter change on the stream pipe, in either direction. It is the engine link's
// 8-byte record (float32 normalised value, then int32 index), so both links share one definition.
#include "wire/EngineParamChange.h"

#include <vector>

class BridgeFieldReader;
class LinkWriter;

using BridgeParamChange = EngineParamChange;

/** A change list on the stream pipe: int16 count, then the records. */
namespace BridgeChangeList
{
    /** The int16 count bounds a list: a longer one is cut (the caller keeps the rest for later). */
    constexpr int maxCount = 32767;

    void write (LinkWriter&, const BridgeParamChange* changes, int count);
    inline void write (LinkWriter& w, const std::vector<BridgeParamChange>& changes)
    {
        write (w, changes.data(), (int) changes.size());
    }

    /** Reads the count and the records into out (replacing what it held). A negative count or records that
        do not all arrive fail. */
    bool receive (BridgeFieldReader&, std::vector<BridgeParamChange>& out, int timeOutMs);

    size_t wireSize (int count);
}

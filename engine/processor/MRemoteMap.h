#pragma once

#include "engine/model/MParameterLayout.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** One MIDI remote assignment: the remote code (controller 0 to 127, 200 polyphonic aftertouch, 400 pitch
    wheel) and the index of the parameter that follows it. */
struct RemoteMapEntry
{
    int code = -1;
    int parameterIndex = 0;

    bool operator== (const RemoteMapEntry& other) const noexcept
    {
        return code == other.code && parameterIndex == other.parameterIndex;
    }
};

/** The parameters' remote codes gathered in ascending parameter order, for the audio thread to apply
    incoming MIDI through. Rebuilt off the audio thread into the table the audio thread is not reading
    (fixed capacity: one entry per parameter) and published with one atomic store, so the audio thread
    never waits, allocates or sees a half-built map. Each code also has its own run of parameter indices,
    so an event costs what it moves rather than a walk over every entry. */
class MRemoteMap
{
public:
    static constexpr int capacity = MParameterLayout::total;
    static constexpr int numCodes = 130;   // 0 to 127, aftertouch, pitch wheel

    /** The run a code lives in, or -1 for no remote code. */
    static int bucketOf (int code) noexcept
    {
        if (code >= 0 && code <= 127)
            return code;
        return code == 200 ? 128 : code == 400 ? 129 : -1;
    }

    MRemoteMap();

    /** Off the audio thread (rebuilds are serialised): collects codeOf (i) for i from 0 to count - 1
        (at most capacity), leaving out -1 and anything that is no remote code. */
    void rebuild (int count, const std::function<int (int)>& codeOf);

    /** Audio thread (one reader): calls visit (parameterIndex) for every entry with this code, in map order. */
    template <typename Visit>
    void forEachParameter (int code, Visit&& visit) const noexcept
    {
        const int bucket = bucketOf (code);
        if (bucket < 0)
            return;
        const Table& table = tables[acquire()];
        for (int i = table.bucketStart[bucket]; i < table.bucketStart[bucket + 1]; ++i)
            visit (table.byCode[i]);
        reading.store (-1);
    }

    /** The published map, copied (any thread but the audio thread). */
    std::vector<RemoteMapEntry> entries() const;
    int size() const noexcept   { return tables[published.load()].count; }

private:
    struct Table
    {
        std::unique_ptr<RemoteMapEntry[]> entries;
        std::unique_ptr<int[]> byCode;   // parameter indices grouped by code, each group ascending
        int bucketStart[numCodes + 1] {};
        int count = 0;
    };

    /** Marks the published table as being read and returns it; a rebuild never writes a table being read. */
    int acquire() const noexcept
    {
        for (;;)
        {
            const int index = published.load();
            reading.store (index);
            if (published.load() == index)
                return index;
        }
    }

    Table tables[2];
    std::atomic<int> published { 0 };
    mutable std::atomic<int> reading { -1 };
    mutable std::mutex writerLock;
};

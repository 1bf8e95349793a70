/*
 * Builds the remote map in whichever of two tables is not published, then switches readers to it.
 * A rebuild collects the valid codes and counts them per bucket, turns the counts into run starts,
 * and places each parameter index in its run, so every run keeps ascending order.
 */
#include "MRemoteMap.h"

#include <thread>

MRemoteMap::MRemoteMap()
{
    for (auto& table : tables)
    {
        table.entries.reset (new RemoteMapEntry[capacity]);
        table.byCode.reset (new int[capacity]);
    }
}

void MRemoteMap::rebuild (int count, const std::function<int (int)>& codeOf)
{
    const std::lock_guard<std::mutex> one (writerLock);
    const int target = 1 - published.load();

    // The audio thread may still be walking the table published before the last one.
    while (reading.load() == target)
        std::this_thread::yield();

    Table& table = tables[target];
    int perBucket[numCodes] {};
    table.count = 0;
    for (int i = 0; i < count && i < capacity; ++i)
    {
        const int code = codeOf (i);
        const int bucket = bucketOf (code);
        if (bucket < 0)
            continue;
        table.entries[table.count++] = { code, i };
        ++perBucket[bucket];
    }

    // Counts of 2, 0 and 3 give starts 0, 2, 2 and 5.
    table.bucketStart[0] = 0;
    for (int b = 0; b < numCodes; ++b)
        table.bucketStart[b + 1] = table.bucketStart[b] + perBucket[b];

    int next[numCodes];
    for (int b = 0; b < numCodes; ++b)
        next[b] = table.bucketStart[b];
    for (int e = 0; e < table.count; ++e)
        table.byCode[next[bucketOf (table.entries[e].code)]++] = table.entries[e].parameterIndex;

    published.store (target);
}

std::vector<RemoteMapEntry> MRemoteMap::entries() const
{
    // This copy does not mark the table as being read; the lock alone keeps rebuilds off it.
    const std::lock_guard<std::mutex> one (writerLock);
    const Table& table = tables[published.load()];
    return { table.entries.get(), table.entries.get() + table.count };
}

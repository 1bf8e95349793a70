/*
 * Appends parameter changes to a queue and checks that takeAll hands them over complete and oldest
 * first. A queue built without a range keeps each append as its own entry, while one built with a
 * range keeps a single entry per index. The last test shares one queue between four writers and a
 * reader that drains it meanwhile.
 */
#include "engine/link/ParamChangeQueue.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

TEST (ParamChangeQueue, KeepsEveryChangeInOrderWithoutCoalescing)
{
    ParamChangeQueue q;
    q.append (3, 0.1f);
    q.append (3, 0.2f);
    q.append (1, 0.3f);

    std::vector<EngineParamChange> out;
    q.takeAll (out);
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[1].value, 0.2f);
    EXPECT_EQ (q.size(), 0u);

    // The second take also shows that out is emptied first, not appended to.
    q.takeAll (out);
    EXPECT_TRUE (out.empty()) << "two takes never carry the same change twice";
}

TEST (ParamChangeQueue, CoalescingKeepsOneNewestEntryPerIndex)
{
    ParamChangeQueue q (6000);
    // 120000 appends leave 6000 entries, each with the value of the last round, 19.
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 6000; ++i)
            q.append (i, (float) round);

    q.append (6000, 1.0f);   // outside the forwarded range: dropped, never indexed
    q.append (-1, 1.0f);
    EXPECT_EQ (q.size(), 6000u);

    std::vector<EngineParamChange> out;
    q.takeAll (out);
    ASSERT_EQ (out.size(), 6000u);
    EXPECT_EQ (out[0].index, 0);
    EXPECT_EQ (out[5999].value, 19.0f);

    // An index that was taken must get a new entry.
    q.append (7, 0.5f);
    q.takeAll (out);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].index, 7);
}

TEST (ParamChangeQueue, ConcurrentAppendsLoseNothing)
{
    ParamChangeQueue q;
    constexpr int perThread = 20000;
    std::atomic<int> finished { 0 };
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&, t] { for (int i = 0; i < perThread; ++i) q.append (t, (float) i); ++finished; });

    size_t total = 0;
    std::vector<EngineParamChange> out;
    std::vector<float> last (4, -1.0f);
    bool ordered = true;

    auto drain = [&]
    {
        q.takeAll (out);
        total += out.size();
        for (auto& c : out)
        {
            // Each writer has its own index and counts up from 0, so -1 lets its first value pass.
            ordered = ordered && c.value > last[(size_t) c.index];
            last[(size_t) c.index] = c.value;
        }
    };

    while (finished < 4)
        drain();

    for (auto& w : writers)
        w.join();
    // Catches what was appended between the last take and the end of the writers.
    drain();

    EXPECT_EQ (total, (size_t) 4 * perThread);
    EXPECT_TRUE (ordered) << "each writer's changes arrive oldest first";
}

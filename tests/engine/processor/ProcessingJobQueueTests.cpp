// The bounded job queue: order, room, and many threads adding at once.
#include "engine/processor/MProcessingJobQueue.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
    /** A job, with a read state marked by its bank name when one is given. */
    ProcessingJob job (int code, int argument1, const char* stateMark = nullptr)
    {
        ProcessingJob j;
        j.code = code;
        j.argument1 = argument1;
        if (stateMark != nullptr)
        {
            j.state = std::make_unique<MParsedState>();
            j.state->bankName = stateMark;
        }
        return j;
    }

    juce::String markOf (const ProcessingJob& j)   { return j.state != nullptr ? j.state->bankName : "none"; }
}

// Each round fills the queue to capacity, has one more job refused, then drains it, so the next
// round starts empty.
TEST (ProcessingJobQueue, KeepsOrderAndRefusesOnlyWhenFull)
{
    MProcessingJobQueue queue;
    ProcessingJob out;
    EXPECT_TRUE (queue.isEmpty());
    EXPECT_FALSE (queue.tryPop (out));

    for (int round = 0; round < 3; ++round)   // the positions wrap around
    {
        for (int i = 0; i < (int) MProcessingJobQueue::capacity; ++i)
        {
            // Even numbers carry a state and odd ones none, so a state delivered with the wrong
            // job shows up when the marks are compared below.
            auto j = job (2, i, i % 2 == 0 ? "bytes" : nullptr);
            ASSERT_TRUE (queue.tryPush (j)) << i;
        }
        auto extra = job (1, 99, "kept");
        EXPECT_FALSE (queue.tryPush (extra));
        EXPECT_EQ (markOf (extra), "kept") << "a refused job is left as it was";

        for (int i = 0; i < (int) MProcessingJobQueue::capacity; ++i)
        {
            // A fresh job for each pop, so a state left from the one before cannot pass for this
            // one's.
            ProcessingJob taken;
            ASSERT_TRUE (queue.tryPop (taken));
            EXPECT_EQ (taken.argument1, i);
            EXPECT_EQ (markOf (taken), i % 2 == 0 ? "bytes" : "none");
        }
        EXPECT_TRUE (queue.isEmpty());
    }
}

TEST (ProcessingJobQueue, JobsFromEachOfManyThreadsArriveInTheirOrder)
{
    MProcessingJobQueue queue;
    constexpr int producers = 4, perProducer = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
        threads.emplace_back ([&queue, t] {
            for (int i = 0; i < perProducer; ++i)
            {
                // The code carries the thread's number and argument1 its running count, which lets
                // the taking side check each thread separately.
                auto j = job (t, i);
                // A full queue refuses the job, so the same one is offered again until the taking
                // loop makes room; moving on would leave a gap in the count.
                while (! queue.tryPush (j))
                    std::this_thread::yield();
            }
        });

    // The argument1 expected next from each thread. Jobs of different threads may interleave
    // freely: after thread 2's job 0, next[2] is 1, whatever the others sent.
    int next[producers] = {};
    int taken = 0;
    // A lost job would keep the count below 20000 for good; the limit ends the loop so that the
    // last check reports it.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (taken < producers * perProducer && juce::Time::getMillisecondCounter() < deadline)
    {
        ProcessingJob j;
        if (! queue.tryPop (j))
        {
            std::this_thread::yield();
            continue;
        }
        // Checked first because the code is an index into next.
        ASSERT_TRUE (juce::isPositiveAndBelow (j.code, producers));
        EXPECT_EQ (j.argument1, next[j.code]++) << "from thread " << j.code;
        ++taken;
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (taken, producers * perProducer);
}

// The processor's worker threads end only after the job in progress has; they sleep until woken, and a
// wake-up from the audio thread (which takes no lock) reaches them.
#include "engine/processor/MAudioRequests.h"
#include "engine/processor/MTQThread.h"
#include "tests/support/WaitFor.h"

#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <thread>

TEST (WorkerThread, DestructionWaitsForTheRunningJob)
{
    // The flags are declared outside the inner scope, so they outlive the thread object and can be
    // read after its destruction.
    std::atomic<bool> started { false }, finished { false }, release { false };
    std::thread releaser;
    {
        MTQThread thread ("test worker", [&] (MTQThread&) {
            started = true;
            // The job cannot end by itself: it stays busy until the releaser sets the flag.
            while (! release)
                juce::Thread::sleep (1);
            finished = true;
        });
        ASSERT_TRUE (thread.startThread());
        thread.trigger();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! started && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        ASSERT_TRUE (started);

        // The release comes 50 ms later, normally when the scope has already ended and the
        // destructor is running. The destructor must wait for the job, or finished would still be
        // false below.
        releaser = std::thread ([&] { juce::Thread::sleep (50); release = true; });
    }
    releaser.join();
    EXPECT_TRUE (finished) << "the thread object went away while its job still ran";
}

TEST (WorkerThread, RunsOncePerTriggerAndStopsWhenIdle)
{
    std::atomic<int> runs { 0 };
    MTQThread thread ("test worker", [&] (MTQThread& t) { t.jobArg1 = ++runs; });
    ASSERT_TRUE (thread.startThread());
    thread.trigger();

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (runs.load() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    EXPECT_EQ (runs.load(), 1);
    EXPECT_EQ (thread.jobArg1.load(), 1);
    // The thread has ended when this returns, so the check that follows needs no wait.
    thread.stopAndJoin();
    EXPECT_FALSE (thread.isThreadRunning());
}

TEST (WorkerThread, TheRequestServiceCarriesOutWhatTheAudioThreadPostsInOrderAndTheNewestProgram)
{
    // The callbacks run on the service thread while the test reads the vectors, so every access
    // takes this lock.
    std::mutex lock;
    std::vector<int> carried, selected;
    // Requests and programs arrive through separate callbacks. The request's second argument is
    // recorded, which is the code posted below.
    MAudioRequests requests ([&] (const MAudioRequests::Request& r) { const std::lock_guard<std::mutex> l (lock); carried.push_back (r.second); },
                             [&] (int program) { const std::lock_guard<std::mutex> l (lock); selected.push_back (program); });
    requests.start();
    const auto got = [&] (const std::vector<int>& v, size_t n) { const std::lock_guard<std::mutex> l (lock); return v.size() >= n; };

    // Posted the way the audio thread posts, each after the service has gone back to sleep.
    for (int code = 1; code <= 3; ++code)
    {
        ASSERT_TRUE (requests.post ({ MAudioRequests::Kind::learnRemote, 0, code }));
        ASSERT_TRUE (waitFor ([&] { return got (carried, (size_t) code); })) << "request " << code << " was not carried out";
    }
    // A program goes through its own post function and must reach the second callback only.
    requests.postProgram (7);
    ASSERT_TRUE (waitFor ([&] { return got (selected, 1); }));
    EXPECT_TRUE (waitFor ([&] { return requests.isIdle(); }));

    requests.stop();   // wakes the sleeping service thread, or this never returns
    // The service has stopped, so the lists are final. Each must hold exactly what was posted,
    // without repeats.
    const std::lock_guard<std::mutex> l (lock);
    EXPECT_EQ (carried, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (selected, (std::vector<int> { 7 }));
}

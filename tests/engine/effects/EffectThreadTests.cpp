// Slots created and released on a worker thread, as the structural worker does, while the message thread
// is busy or waits for that worker.
#include "EffectFolderFixture.h"

#include <atomic>
#include <chrono>

namespace
{
    class SlotWorker : public juce::Thread
    {
    public:
        explicit SlotWorker (MEffectsDetails& s) : juce::Thread ("slot worker"), slot (s) {}
        ~SlotWorker() override { stopThread (60000); }

        void run() override
        {
            slot.prepare (44100, 512, nullptr);
            loaded = slot.isLoaded();
            slot.unload();
            finished = true;
        }

        MEffectsDetails& slot;
        std::atomic<bool> loaded { false }, finished { false };
    };

    bool pumpUntil (const std::atomic<bool>& flag)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! flag && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return flag;
    }
}

using EffectWorker = EffectFolderFixture;

TEST_F (EffectWorker, CreatesAndReleasesWhileTheMessageThreadRuns)
{
    for (auto& slot : slotOfEachKind())
    {
        SCOPED_TRACE (slot->type);
        SlotWorker worker (*slot);
        worker.startThread();
        ASSERT_TRUE (pumpUntil (worker.finished));
        EXPECT_TRUE (worker.loaded);
        EXPECT_FALSE (slot->isLoaded());
    }
}

TEST_F (EffectWorker, NeverWaitsForAMessageThreadThatWaitsForTheWorker)
{
    for (auto& slot : slotOfEachKind())
    {
        SCOPED_TRACE (slot->type);
        SlotWorker worker (*slot);
        worker.startThread();
        // The message thread stops the worker without serving messages meanwhile (as a quitting engine does).
        EXPECT_TRUE (worker.stopThread (60000)) << "the worker was stuck waiting for the message thread";
        EXPECT_TRUE (worker.finished);
        EXPECT_FALSE (slot->isLoaded());
    }
    deliverMessages();
    EXPECT_TRUE (messages.isEmpty()) << "an interrupted load is no error to show: " << messages.joinIntoString ("\n");
}

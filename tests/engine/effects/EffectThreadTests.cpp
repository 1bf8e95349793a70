// Slots created and released on a worker thread, as the structural worker does, while the message thread
// is busy or waits for that worker.
#include "tests/support/EffectFolderFixture.h"
#include "tests/support/WaitFor.h"

#include <atomic>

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

}

using EffectWorker = EffectFolderFixture;

TEST_F (EffectWorker, CreatesAndReleasesWhileTheMessageThreadRuns)
{
    for (auto& slot : slotOfEachKind())
    {
        SCOPED_TRACE (slot->type);
        SlotWorker worker (*slot);
        worker.startThread();
        ASSERT_TRUE (waitFor ([&worker] { return worker.finished.load(); }, 60000));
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

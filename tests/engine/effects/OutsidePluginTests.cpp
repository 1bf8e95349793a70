// An effect slot hosting a VST2 plug-in of another maker, installed by Debian's dragonfly-reverb-vst.
#include "tests/support/AllocationCounter.h"
#include "tests/support/EffectFolderFixture.h"

namespace
{
    const char* const dragonflyPath = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
}

using OutsidePlugin = EffectFolderFixture;

// Sends one test block and then silence through the plug-in, so that later output has to come from
// the reverb's tail.
TEST_F (OutsidePlugin, HostedThroughItsListEntryProcessesBlocksWithoutAllocating)
{
    if (! juce::File (dragonflyPath).existsAsFile())
        GTEST_SKIP() << "dragonfly-reverb-vst is not installed (" << dragonflyPath << "); scripts/install-deps.sh installs it";

    auto slot = hostedSlot (addToList (dragonflyPath).createIdentifierString());
    constexpr int blockSize = 512;
    slot->prepare (48000, blockSize, nullptr);
    // Serves the waiting messages first, so a failed load can show its reason in the assertion
    // below.
    deliverMessages();
    ASSERT_TRUE (slot->isLoaded()) << messages.joinIntoString ("\n");
    slot->dryMix = 0.0f;

    auto buffer = testSignal (blockSize);
    const auto input = buffer;
    long allocations = 0;
    float level = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        // process writes its output into the same buffer, which would feed back into the reverb if
        // it were not cleared.
        if (b > 0)
            buffer.clear();
        {
            // The counter lives only around process, so allocations by the test itself stay out of
            // the sum.
            const AllocationCounter counter;
            slot->process (buffer);
            if (b > 0)   // the plug-in sets up its own reverb on its first block
                allocations += counter.count();
        }
        // Keeps the loudest of 20 blocks, 10240 samples or about 0.21 seconds, so a tail that
        // starts late still counts.
        level = juce::jmax (level, buffer.getMagnitude (0, blockSize));
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (level, 1e-4f) << "the reverb answers the click";
}

TEST_F (OutsidePlugin, ProjectPluginSlotsProcessWithoutAllocating)
{
    for (auto& slot : slotOfEachKind())
    {
        SCOPED_TRACE (slot->type);
        slot->prepare (44100, 1024, nullptr);
        ASSERT_TRUE (slot->isLoaded());
        long allocations = 0;
        for (int size : { 1024, 17, 1024, 600 })   // any host block up to the prepared size
        {
            // The buffer allocates its samples before the counter starts, so they are not charged
            // to the slot.
            auto buffer = testSignal (size);
            const AllocationCounter counter;
            slot->process (buffer);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0);
    }
}

// Host-sized blocks through effect slots and limiters, with the slots, JUCE's VST2 hosting and a probe
// plug-in (which keeps a scratch buffer of the block size it was prepared for) built with AddressSanitizer:
// a slot or limiter prepared for shorter blocks than it gets overruns the probe's buffer here.
#include "engine/effects/MZoneLimiters.h"
#include "tests/support/EffectFolderFixture.h"

using HostBlocks = EffectFolderFixture;

TEST_F (HostBlocks, SlotsAndLimitersTakeWholeHostBlocks)
{
    const auto probe = addToList (MIRVO_SCRATCH_PROBE_PATH);
    ASSERT_TRUE (juce::File (MIRVO_SCRATCH_PROBE_PATH).copyFileTo (juce::File (files->folder.limiterPath)));
    for (int blockSize : { 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto probed = hostedSlot (probe.createIdentifierString());
        auto echo = hostedSlot (described ("Aero Hall Echo").createIdentifierString());
        auto dual = dualSlot();
        MZoneLimiters limiters;
        limiters.loadLimiters (*files, 48000.0, blockSize);
        limiters.prepare (48000.0, blockSize, nullptr);
        const std::initializer_list<MEffectsDetails*> slots { probed.get(), echo.get(), dual.get() };
        for (auto* slot : slots)
        {
            slot->prepare (48000, blockSize, nullptr);
            ASSERT_TRUE (slot->isLoaded()) << slot->identifier;
        }
        juce::MidiBuffer midi;
        for (int b = 0; b < 4; ++b)
        {
            auto buffer = testSignal (blockSize, b + 1);
            for (auto* slot : slots)
                slot->process (buffer);
            for (auto& limiter : limiters.limiters)
            {
                ASSERT_NE (limiter, nullptr);
                limiter->processBlock (buffer, midi);
            }
            EXPECT_FALSE (std::isnan (buffer.getSample (0, blockSize - 1)));
        }
    }
}

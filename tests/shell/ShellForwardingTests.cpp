// Block forwarding seen from inside the processor, with the test engine (output 0.5 x input + parameter 0).
#include "ShellTestSetup.h"
#include "TandemCoreAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    float maxDifference (const juce::AudioBuffer<float>& b, float value)
    {
        float d = 0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                d = juce::jmax (d, std::abs (b.getSample (c, i) - value));
        return d;
    }

    struct LinkedProcessor
    {
        ShellTestSetup setup { { juce::File (MIRVO_TEST_ENGINE_PATH) } };
        TandemCoreAudioProcessor processor;

        explicit LinkedProcessor (double rate, int block)
        {
            processor.setPlayConfigDetails (2, 2, rate, block);
            processor.prepareToPlay (rate, block);
            // Ready is set during the start, before the start thread lets blocks through: linked means a
            // block came back processed.
            linked = ShellTestSetup::waitFor ([&] { return maxDifference (process (64, 0.4f), 0.2f) < 1.0e-6f; }, 20000);
        }

        juce::AudioBuffer<float> process (int n, float input, juce::MidiBuffer midi = {})
        {
            juce::AudioBuffer<float> b (2, n);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), input, n);
            processor.processBlock (b, midi);
            return b;
        }

        bool linked = false;
    };

}

TEST (ShellBlockForwarding, LongHostBlocksTravelInPartsTheSampleCountCanHold)
{
    LinkedProcessor p (48000.0, 40000);
    ASSERT_TRUE (p.linked);

    auto out = p.process (40000, 0.4f);
    EXPECT_LT (maxDifference (out, 0.2f), 1.0e-6f);
    EXPECT_TRUE (p.setup.logHas ("block 32767 2"));
    EXPECT_TRUE (p.setup.logHas ("block 7233 2"));
}

TEST (ShellBlockForwarding, AnEmptyBlockIsExchangedAndLeavesTheLinkUp)
{
    LinkedProcessor p (48000.0, 512);
    ASSERT_TRUE (p.linked);

    auto empty = p.process (0, 0.0f);
    EXPECT_EQ (empty.getNumSamples(), 0);
    EXPECT_TRUE (p.setup.logHas ("block 0 2"));
    EXPECT_LT (maxDifference (p.process (64, 0.4f), 0.2f), 1.0e-6f);
}

TEST (ShellBlockForwarding, AnIdleEngineSleepsAfterEightSecondsOfSilenceUntilANoteArrives)
{
    // At 1000 Hz, eight seconds are 8000 samples.
    LinkedProcessor p (1000.0, 500);
    ASSERT_TRUE (p.linked);

    for (int i = 0; i < 16; ++i)                  // exactly 8000 silent samples: still awake
        p.process (500, 0.0f);
    const int sentAwake = p.setup.countLines ("block 500 2");
    EXPECT_EQ (sentAwake, 16);

    p.process (500, 0.0f);                        // passes 8000: now asleep
    for (int i = 0; i < 5; ++i)
        EXPECT_LT (maxDifference (p.process (500, 0.0f), 0.0f), 1.0e-9f);
    EXPECT_EQ (p.setup.countLines ("block 500 2"), 17);

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    auto out = p.process (500, 0.0f, note);       // the test engine adds 0.125 per note-on
    EXPECT_LT (maxDifference (out, 0.125f), 1.0e-6f);
    EXPECT_EQ (p.setup.countLines ("block 500 2"), 18);
}

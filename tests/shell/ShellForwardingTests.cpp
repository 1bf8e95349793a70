// Block forwarding seen from inside the processor, with the test engine (output 0.5 x input + parameter 0).
#include "shell/TandemCoreAudioProcessor.h"
#include "tests/support/ShellTestSetup.h"

#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <thread>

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
            // From now on every block must reach the engine and come back: rendered offline, each waits for
            // its reply. (In real time a reply later than the block's duration, which a loaded machine can
            // cause, leaves that block silent and the next one waits for the engine to catch up.)
            processor.setNonRealtime (true);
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

namespace
{
    /** Renders blocks of a constant input on a thread of its own, as a host's export does, while this
        thread runs the message loop (the processor's timer starts the engine). */
    std::vector<juce::AudioBuffer<float>> renderOffline (TandemCoreAudioProcessor& processor, int numBlocks,
                                                         int numSamples, float input)
    {
        std::vector<juce::AudioBuffer<float>> blocks;
        std::atomic<bool> done { false };
        std::thread render ([&]
        {
            for (int i = 0; i < numBlocks; ++i)
            {
                juce::AudioBuffer<float> b (2, numSamples);
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (b.getWritePointer (c), input, numSamples);
                juce::MidiBuffer midi;
                processor.processBlock (b, midi);
                blocks.push_back (b);
            }
            done = true;
        });
        ShellTestSetup::waitFor ([&] { return done.load(); }, 300000);
        render.join();
        return blocks;
    }
}

TEST (ShellEngineSetUp, TheEngineGetsItsPreparationAndTheNewestStateWithoutAnyHostBlock)
{
    // A project's state is about a megabyte: it never goes through the host's audio thread. Here the host
    // processes no block at all, at the first start and after a restart, and the engine still gets both.
    ShellTestSetup setup ({ juce::File (MIRVO_TEST_ENGINE_PATH) });
    TandemCoreAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    const juce::String project ("HOSTSTATE");
    processor.setStateInformation (project.toRawUTF8(), project.length());

    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("setState 9 HOSTSTATE") == 1; }, 60000));
    // (Each pipe has a thread of its own in the engine: the two lines come in either order.)
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("prepare 48000 512") == 1; }, 60000));

    const int pid = setup.lastEnginePid();
    ASSERT_EQ (::kill (pid, SIGKILL), 0);
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("setState 9 HOSTSTATE") == 2; }, 60000));
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("prepare 48000 512") == 2; }, 60000));

    // The only blocks are the empty ones a prepare waits for its answer with, from the preparing thread.
    EXPECT_EQ (setup.countLines ("block ") - setup.countLines ("block 0 "), 0);
    EXPECT_FALSE (setup.logHas ("upload")) << "the audio pipe's state upload is the audio thread's";
}

TEST (ShellEngineSetUp, TheLastStateAHostSetsWhileTheEngineStartsIsTheOneItKeeps)
{
    ShellTestSetup setup ({ juce::File (MIRVO_TEST_ENGINE_PATH) });
    TandemCoreAudioProcessor processor;

    // States set one after another, before, during and after the start: the engine must end with the last.
    int n = 0;
    juce::String last;
    auto setNext = [&]
    {
        last = "STATE" + juce::String (++n);
        processor.setStateInformation (last.toRawUTF8(), last.length());
    };

    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { setNext(); return processor.isEngineReady(); }, 60000));
    for (int i = 0; i < 20; ++i)
    {
        setNext();
        ShellTestSetup::pump (5);
    }

    juce::MemoryBlock state;
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { state.reset(); processor.getStateInformation (state);
                                                return state.toString() == last; }, 20000)) << state.toString() << " " << last;
}

TEST (ShellOfflineRender, BlocksRightAfterAStateLoadWaitForTheEngineAndSound)
{
    ShellTestSetup setup ({ juce::File (MIRVO_TEST_ENGINE_PATH) });
    TandemCoreAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    const juce::String project ("HOSTSTATE");
    processor.setStateInformation (project.toRawUTF8(), project.length());

    // The export starts at once, long before the engine is up: every block still has the engine's sound
    // (the test engine's 0.5 x input), and the engine has the project's state.
    auto blocks = renderOffline (processor, 4, 512, 0.4f);
    ASSERT_EQ (blocks.size(), (size_t) 4);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_LT (maxDifference (blocks[i], 0.2f), 1.0e-6f) << "block " << i;
    // The upload has no reply: the blocks may pass before the engine has logged it.
    ShellTestSetup::waitFor ([&] { return setup.countLines ("setState 9 HOSTSTATE") >= 1; }, 60000);
    EXPECT_EQ (setup.countLines ("setState 9 HOSTSTATE"), 1);

    // The engine dies during the render: the block that finds it dead may be silent, the next ones wait
    // for the restarted engine.
    const int pid = setup.lastEnginePid();
    auto& link = processor.getLink();
    const auto generation = link.generation();
    ASSERT_EQ (::kill (pid, SIGKILL), 0);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return ! link.isRunning() || link.generation() != generation; }, 20000));
    blocks = renderOffline (processor, 3, 512, 0.4f);
    ASSERT_EQ (blocks.size(), (size_t) 3);
    EXPECT_TRUE (maxDifference (blocks[0], 0.2f) < 1.0e-6f || maxDifference (blocks[0], 0.0f) < 1.0e-9f);
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LT (maxDifference (blocks[i], 0.2f), 1.0e-6f) << "block " << i << " after the restart";
    EXPECT_EQ (setup.countLines ("start "), 2);
}

TEST (ShellOfflineRender, RealTimeBlocksStaySilentUntilTheEngineIsUp)
{
    ShellTestSetup setup ({ juce::File (MIRVO_TEST_ENGINE_PATH) });
    TandemCoreAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.isEngineReady()) << "up as its creation returns";

    // The engine goes; until the timer has started another, a real-time block never waits for it.
    auto& link = processor.getLink();
    const auto generation = link.generation();
    ASSERT_EQ (::kill (setup.lastEnginePid(), SIGKILL), 0);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return ! link.isRunning() || link.generation() != generation; }, 20000));

    juce::AudioBuffer<float> b (2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.4f, 512);
    juce::MidiBuffer midi;
    processor.processBlock (b, midi);
    EXPECT_LT (maxDifference (b, 0.0f), 1.0e-9f);
}

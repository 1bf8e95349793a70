/*
 * Checks the gain the crossfader writes into a control buffer, one value per sample, as a MIDI
 * controller moves. The processor keeps the last controller value between blocks and passes the
 * MIDI through unchanged. The tests cover the gain curve, timing, smoothing, learning the
 * controller, and control buffers that are absent or wrongly shaped.
 */
#include "MidiEventList.h"
#include "midi/MMIDIProcessor_Crossfader.h"

#include <gtest/gtest.h>

namespace
{
using CrossfaderProcessor = MMIDIProcessor_Crossfader;

// The parameters are written first and setSampleRate follows, so the processor is set up with them
// in place.
std::unique_ptr<CrossfaderProcessor> crossfader (int slot, int total, double smooth)
{
    auto p = std::make_unique<CrossfaderProcessor>();
    p->parameters[CrossfaderProcessor::slot]->value = slot;
    p->parameters[CrossfaderProcessor::total]->value = total;
    p->parameters[CrossfaderProcessor::smooth]->value = smooth;
    p->setSampleRate (48000);
    return p;
}

TEST (Crossfader, GainsOfATriangularCrossfade)
{
    struct Row { int slot; int ccValue; double gain; };
    // With p = x * (total - 1), a slot peaks where p is slot - 1 and falls to 0 one step away. For
    // 64 that gives p = 1.008, so slot 2 has 0.992 and slot 3 has 0.008.
    const Row rows[] = {
        { 1, 0, 1.0 }, { 2, 0, 0.0 }, { 3, 0, 0.0 },
        { 1, 64, 0.0 }, { 2, 64, 0.992 }, { 3, 64, 0.008 },  // x = 64/127, p = 2x
        { 2, 127, 0.0 }, { 3, 127, 1.0 },
    };
    for (auto& row : rows)
    {
        auto p = crossfader (row.slot, 3, 0);
        juce::AudioBuffer<float> control (1, 64);
        // Controller 2 is not the one being followed, so its 50 must not move the gain.
        const MidiEvents in { controller (0, 1, row.ccValue), controller (0, 2, 50) };
        EXPECT_EQ (processBlock (*p, in, 64, &control), in) << "the MIDI passes unchanged";
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (control.getSample (0, i), row.gain, 1.0e-3) << row.slot << " " << row.ccValue << " " << i;

        // Without a controller in the block the last value holds.
        processBlock (*p, {}, 64, &control);
        EXPECT_NEAR (control.getSample (0, 63), row.gain, 1.0e-3);
    }
}

TEST (Crossfader, ValueChangesAtTheControllersSample)
{
    auto p = crossfader (1, 2, 0);
    juce::AudioBuffer<float> control (1, 64);
    // Slot 1 of 2 goes from fully on to off, and with no smoothing the step falls between samples
    // 9 and 10.
    processBlock (*p, { controller (10, 1, 127) }, 64, &control);
    EXPECT_EQ (control.getSample (0, 9), 1.0f);
    EXPECT_EQ (control.getSample (0, 10), 0.0f);
}

TEST (Crossfader, SmoothingApproachesTheValueWithoutOvershoot)
{
    auto p = crossfader (2, 2, 0.8);
    juce::AudioBuffer<float> control (1, 512);
    processBlock (*p, { controller (0, 1, 127) }, 512, &control);
    // Slot 2 of 2 starts at gain 0 and heads for 1. Each sample has to rise strictly and stay
    // below 1, the first one included.
    float previous = 0;
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_GT (control.getSample (0, i), previous) << i;
        ASSERT_LT (control.getSample (0, i), 1.0f) << i;
        previous = control.getSample (0, i);
    }
}

TEST (Crossfader, WithoutAControlBufferNothingHappensNotEvenLearning)
{
    auto p = crossfader (1, 2, 0);
    // -1 asks the processor to learn its controller from the next one that arrives.
    p->parameters[CrossfaderProcessor::controller]->value = -1;
    const MidiEvents in { controller (0, 7, 100) };
    EXPECT_EQ (processBlock (*p, in, 64, nullptr), in);
    EXPECT_EQ (p->parameters[CrossfaderProcessor::controller]->value, -1);

    juce::AudioBuffer<float> control (1, 64);
    processBlock (*p, in, 64, &control);
    EXPECT_EQ (p->parameters[CrossfaderProcessor::controller]->value, 7);
    EXPECT_TRUE (p->parametersChanged);
    // If the 100 had counted as a value, slot 1 would have dropped well below 1.
    EXPECT_EQ (control.getSample (0, 0), 1.0f) << "the learning event sets no value";
}

TEST (Crossfader, ControlBufferIsShapedToTheBlockAndEventsOutsideItAreIgnored)
{
    // The processor is shared by the rows, so an event wrongly taken in one of them would also
    // spoil those after it.
    auto p = crossfader (1, 2, 0);
    struct Row { int channels; int samples; };
    for (auto row : { Row { 2, 10 }, Row { 0, 64 }, Row { 1, 0 } })
    {
        juce::AudioBuffer<float> control (row.channels, row.samples);
        // The valid positions are 0 to 63, so 64 is the first one past the block.
        processBlock (*p, { controller (-5, 1, 127), controller (64, 1, 127), controller (900, 1, 127) }, 64, &control);
        ASSERT_EQ (control.getNumChannels(), 1);
        ASSERT_EQ (control.getNumSamples(), 64);
        EXPECT_EQ (control.getSample (0, 63), 1.0f) << "value 0 holds, so slot 1 is fully on";
    }
}
}

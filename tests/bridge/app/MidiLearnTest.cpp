/*
 * Checks how controllers are tied to plug-in parameters and how incoming MIDI then becomes
 * parameter changes. While armed, the learner holds the latest parameter and the latest controller
 * until it has one of each, adds them as an entry and disarms. Later blocks are matched against
 * the entries. The helpers turn short lists of messages into MIDI blocks, so a learning sequence
 * can be written as a row of a table.
 */
#include "bridge/app/MidiLearn.h"

#include <gtest/gtest.h>

namespace
{
    // Gives each message the next sample position, so the buffer keeps them in the order listed.
    juce::MidiBuffer block (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer b;
        int at = 0;
        for (const auto& m : messages)
            b.addEvent (m, at++);
        return b;
    }

    juce::MidiMessage cc (int number, int value = 64)   { return juce::MidiMessage::controllerEvent (1, number, value); }
    juce::MidiMessage note()                             { return juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100); }

    // One step of a learning script: a parameter the plug-in reported, or a block of MIDI.
    struct Step
    {
        // -1 marks a step that is a MIDI block; the loop below tells the two kinds apart by the
        // sign.
        int parameter = -1;
        juce::MidiBuffer midi;
    };

    Step param (int index)                                      { return { index, {} }; }
    Step midi (std::initializer_list<juce::MidiMessage> ms)    { return { -1, block (ms) }; }
}

TEST (MidiLearn, OrderOfParameterAndControllerDecidesTheEntry)
{
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<MidiLearnEntry> expected;   // { parameterIndex, ccNumber }
        bool armedAfter;
    };

    // A new learner is already armed, since no row calls arm(). For param 1, param 5, cc 20, the 5
    // displaces the waiting 1 and the entry is { 5, 20 }. An incomplete pair gives no entry and
    // leaves it armed.
    const std::vector<Case> cases {
        { "parameter first, then controller", { param (3), midi ({ cc (7) }) }, { { 3, 7 } }, false },
        { "controller first, then parameter", { midi ({ cc (7) }), param (3) }, { { 3, 7 } }, false },
        { "two controllers in one block after a parameter: the first", { param (2), midi ({ cc (10), cc (11) }) }, { { 2, 10 } }, false },
        { "the later controller replaces one not yet paired", { midi ({ cc (10) }), midi ({ cc (11) }), param (4) }, { { 4, 11 } }, false },
        { "the later parameter replaces one not yet paired", { param (1), param (5), midi ({ cc (20) }) }, { { 5, 20 } }, false },
        { "notes are not controllers", { param (1), midi ({ note() }) }, {}, true },
        { "nothing after an entry is learned", { param (1), midi ({ cc (2) }), param (8), midi ({ cc (9) }) }, { { 1, 2 } }, false },
        { "controller alone", { midi ({ note(), cc (64) }) }, {}, true },
    };

    for (const auto& c : cases)
    {
        MidiLearn learn;
        for (const auto& step : c.steps)
        {
            if (step.parameter >= 0)
                learn.parameterChanged (step.parameter);
            else
                learn.captureControllers (step.midi);
        }

        EXPECT_EQ (learn.getEntries(), c.expected) << c.what;
        EXPECT_EQ (learn.isArmed(), c.armedAfter) << c.what;
    }
}

TEST (MidiLearn, LearnNewStartsAgainAndAppends)
{
    MidiLearn learn;
    learn.parameterChanged (1);
    learn.captureControllers (block ({ cc (2) }));

    learn.captureControllers (block ({ cc (30) }));   // not armed: ignored
    learn.arm();
    // Would pair at once with controller 2 or 30 if either were still held.
    learn.parameterChanged (6);
    EXPECT_EQ (learn.size(), 1u) << "re-arming forgets the controller captured before";
    // Controller 2 already drives parameter 1. The second entry is added beside the first, so one
    // controller may drive several parameters.
    learn.captureControllers (block ({ cc (2) }));

    EXPECT_EQ (learn.getEntries(), (std::vector<MidiLearnEntry> { { 1, 2 }, { 6, 2 } }));
}

TEST (MidiLearn, ChangesFollowControllersThenListOrder)
{
    MidiLearn learn;
    learn.append ({ { 4, 7 }, { 5, 8 }, { 6, 7 } });

    std::vector<MidiLearn::Change> out;
    // Controller 8 comes first and gives parameter 5 the value 127 / 127 = 1. Controller 7 then
    // gives 0 to parameters 4 and 6, in list order. The note and controller 9 match no entry.
    learn.changesFor (block ({ cc (8, 127), note(), cc (7, 0), cc (9, 10) }), out);

    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].parameterIndex, 5);
    EXPECT_FLOAT_EQ (out[0].value, 1.0f);
    EXPECT_EQ (out[1].parameterIndex, 4);
    EXPECT_EQ (out[2].parameterIndex, 6);
    EXPECT_FLOAT_EQ (out[2].value, 0.0f);

    learn.changesFor (block ({ note() }), out);
    EXPECT_TRUE (out.empty()) << "the previous block's changes are not kept";
}

TEST (MidiLearn, RemoveOneOrAll)
{
    MidiLearn learn;
    learn.append ({ { 1, 1 }, { 2, 2 }, { 3, 3 } });

    // The argument is a position in the list, not a parameter: 1 takes out { 2, 2 } and leaves {
    // 1, 1 }. Two entries remain, so position 2 is then out of range and refused.
    EXPECT_TRUE (learn.remove (1));
    EXPECT_FALSE (learn.remove (2));
    EXPECT_FALSE (learn.remove (-1));
    EXPECT_EQ (learn.getEntries(), (std::vector<MidiLearnEntry> { { 1, 1 }, { 3, 3 } }));

    learn.removeAll();
    EXPECT_TRUE (learn.isEmpty());
}

#include "ChordsFixture.h"

namespace
{
using P = MMIDIProcessor_Chords;
using Chords = ChordsFixture;

TEST_F (Chords, LearnsTheNotesHeldWithinTwoSecondsOfTheLastOne)
{
    chords.setSampleRate (48000);
    EXPECT_EQ (chords.getParameterText (P::chord), "Learning");
    EXPECT_EQ (processBlock (chords, { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67), noteOff (3, 60) }, 64),
               MidiEvents {});
    clock.time += 1500;
    EXPECT_EQ (processBlock (chords, { noteOn (0, 64), noteOff (1, 64) }, 64), MidiEvents {});
    clock.time += 2000;  // exactly at the renewed deadline: not past it yet
    processBlock (chords, {}, 64);
    EXPECT_TRUE (chords.getChords().empty());

    clock.time += 1;
    chords.parametersChanged = false;
    processBlock (chords, {}, 64);
    ASSERT_EQ (chords.getChords(), (std::vector<P::Chord> { { 60, 64, 67 } }));
    EXPECT_EQ (chords.parameters[P::chord]->value, 0);
    EXPECT_TRUE (chords.parametersChanged);
    EXPECT_EQ (processBlock (chords, { noteOff (0, 67) }, 64), (MidiEvents { noteOff (0, 67) }));

    // Selecting past the last chord learns the next one; a new press starts a fresh collection.
    chords.parameters[P::chord]->value = 9;
    chords.parameterChanged (P::chord);
    EXPECT_EQ (chords.parameters[P::chord]->value, 1);
    processBlock (chords, { noteOn (0, 62) }, 64);
    clock.time += 2001;
    processBlock (chords, {}, 64);
    EXPECT_EQ (chords.getChords(), (std::vector<P::Chord> { { 60, 64, 67 }, { 62 } }));
}

TEST_F (Chords, KeyZonesAreLearnedFromTheFirstNoteOns)
{
    load ({ { 60 } }, { { P::lowKey, -1 }, { P::highKey, -1 } });
    processBlock (chords, { noteOn (0, 40), noteOn (1, 50) }, 64);
    EXPECT_EQ (chords.parameters[P::lowKey]->value, 40);
    EXPECT_EQ (chords.parameters[P::highKey]->value, 50);
}

TEST_F (Chords, KeysOfTheZonePlayTheirChordAtOnce)
{
    load ({ { 60, 64, 67 } }, { { P::octaveOffset, 1 } });
    EXPECT_EQ (processBlock (chords, { noteOn (5, 36), noteOn (10, 37), noteOn (12, 49), controller (13, 1, 1) }, 64),
               (MidiEvents { noteOn (5, 72), noteOn (6, 76), noteOn (7, 79), noteOn (12, 49), controller (13, 1, 1) }));
    EXPECT_EQ (processBlock (chords, { noteOff (3, 36), noteOff (4, 37), noteOff (5, 49) }, 64),
               (MidiEvents { noteOff (3, 72), noteOff (3, 76), noteOff (3, 79), noteOff (5, 49) }));
}

TEST_F (Chords, StrumGapsShrinkByTheRate)
{
    load ({ { 60, 64, 67 } }, { { P::strum, 100 }, { P::rate, 0.5 } });
    EXPECT_EQ (processBlocks (chords, { noteOn (10, 36, 90) }, 8192, 512),
               (MidiEvents { noteOn (10, 60, 90), noteOn (4810, 64, 90), noteOn (7210, 67, 90) }));
    EXPECT_EQ (chords.getNumStrums(), 0u);
}

TEST_F (Chords, StrumOrders)
{
    struct Row
    {
        const char* what;
        double type;
        double loop;
        int numSamples;
        MidiEvents expected;
    };
    const Row rows[] = {
        { "forward", 0, 0, 64, { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67) } },
        { "reverse", 1, 0, 64, { noteOn (0, 67), noteOn (1, 64), noteOn (2, 60) } },
        { "ping-pong loop: each pass reverses, each repeat after its note-off", 2, 1, 9,
          { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67), noteOff (3, 67), noteOn (3, 67), noteOff (4, 64),
            noteOn (4, 64), noteOff (5, 60), noteOn (5, 60), noteOff (6, 60), noteOn (6, 60), noteOff (7, 64),
            noteOn (7, 64), noteOff (8, 67), noteOn (8, 67) } },
    };
    for (auto& row : rows)
    {
        ManualClock c;
        P p (c);
        auto blob = chordsBlob ({ { P::lowKey, 36 }, { P::highKey, 48 }, { P::rate, 1 }, { P::type, row.type },
                                  { P::loop, row.loop } },
                                { { 60, 64, 67 } });
        p.setState (blob.getData(), (int) blob.getSize());
        p.setSampleRate (48000);
        EXPECT_EQ (processBlock (p, { noteOn (0, 36) }, row.numSamples), row.expected) << row.what;
    }
}

TEST_F (Chords, PingPongWithoutLoopAlternatesBetweenPresses)
{
    load ({ { 60, 64, 67 } }, { { P::type, 2 } });
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67) }));
    processBlock (chords, { noteOff (0, 36) }, 64);
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 67), noteOn (1, 64), noteOn (2, 60) }));
}

TEST_F (Chords, AKeysNoteOffInTheSameBlockCancelsItsStrumBeforeItPlays)
{
    // Every input event is handled before the block's strums play.
    load ({ { 60, 64 } });
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36), noteOff (10, 36) }, 64),
               (MidiEvents { noteOff (10, 60), noteOff (10, 64) }));
}

TEST_F (Chords, DeleteRemovesTheSelectedChordAndShiftsTheRest)
{
    load ({ { 60, 64, 67 }, { 62 } });
    set (P::deleteButton, 1);
    EXPECT_EQ (chords.getChords(), (std::vector<P::Chord> { { 62 } }));
    EXPECT_EQ (chords.parameters[P::chord]->value, 0);
    EXPECT_EQ (chords.parameters[P::deleteButton]->value, 0);
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36), noteOn (1, 37) }, 64), (MidiEvents { noteOn (0, 62) }));

    // Delete at 0 does nothing; a selection past the list deletes nothing.
    set (P::deleteButton, 0);
    chords.parameters[P::chord]->value = 5;
    set (P::deleteButton, 1);
    EXPECT_EQ (chords.getChords().size(), 1u);
}

TEST_F (Chords, OctaveChangeReleasesWhatWasStrummedAndCancelsStrums)
{
    load ({ { 60, 64, 67 } }, { { P::strum, 100 } });
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 60) }));
    set (P::octaveOffset, 1);
    EXPECT_EQ (processBlocks (chords, {}, 8192, 512), (MidiEvents { noteOff (0, 60) }));
    EXPECT_EQ (chords.getNumStrums(), 0u);

    // reset does the same and leaves nothing behind to release twice.
    processBlock (chords, { noteOn (0, 36) }, 64);
    chords.reset();
    EXPECT_EQ (processBlock (chords, {}, 64), (MidiEvents { noteOff (0, 72) }));
    EXPECT_EQ (processBlock (chords, {}, 64), MidiEvents {});
}

TEST_F (Chords, ALoopWhoseKeyLostItsChordEnds)
{
    load ({ { 60, 64, 67 } }, { { P::strum, 1 }, { P::loop, 1 } });
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 60), noteOn (48, 64) }));
    chords.parameters[P::lowKey]->value = 40;  // key 36 now lies below the zone
    EXPECT_EQ (processBlocks (chords, {}, 1024, 64), (MidiEvents { noteOn (32, 67) }));
    EXPECT_EQ (chords.getNumStrums(), 0u);
}

TEST_F (Chords, Texts)
{
    struct Row { std::vector<std::pair<int, double>> values; int index; const char* expected; };
    const Row rows[] = {
        { {}, P::chord, "C1" },
        { { { P::chord, 1 } }, P::chord, "Learning" },
        { {}, P::chordNotes, "C3/E3/G3" },
        { { { P::chord, 1 } }, P::chordNotes, "Hold a Chord For Two Seconds" },
        { { { P::chord, 5 } }, P::chord, "F1" },  // a restored selection past the list
        { { { P::chord, 5 } }, P::chordNotes, "" },
        { { { P::chord, -3 } }, P::chordNotes, "" },
        { {}, P::type, "Forward" },
        { { { P::type, 1 } }, P::type, "Reverse" },
        { { { P::type, 2 } }, P::type, "PingPong" },
        { { { P::type, 7 } }, P::type, "PingPong" },
        { { { P::strum, 200 } }, P::strum, "200ms" },
        { { { P::loop, 1 } }, P::loop, "On" },
        { { { P::lowKey, -1 } }, P::lowKey, "Learn" },
        { { { P::rate, 0.5 } }, P::rate, "0.50" },
        { {}, P::deleteButton, "Ok" },
    };
    for (auto& row : rows)
    {
        ManualClock c;
        P p (c);
        std::vector<std::pair<int, double>> values { { P::lowKey, 36 }, { P::highKey, 48 } };
        values.insert (values.end(), row.values.begin(), row.values.end());
        auto blob = chordsBlob (values, { { 60, 64, 67 } });
        p.setState (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getParameterText (row.index), row.expected) << row.index << " " << row.expected;
    }
    EXPECT_EQ (chords.parameters[P::type]->choices, juce::StringArray ({ "Forward", "Reverse", "PingPong" }));
}
}

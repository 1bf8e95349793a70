/*
 * Plays MIDI blocks through the chords processor and compares the events that come out. The tests
 * cover learning chords and key zones, then playing chords from zone keys with their strum timing,
 * order and looping, and finally deletion, release and parameter texts. Strums, held notes and the
 * selection persist in the processor between blocks, so the order of the calls within a test
 * matters. Learning time comes from the manual clock, strum time from sample counts.
 */
#include "ChordsFixture.h"

namespace
{
using ChordsProcessor = MMIDIProcessor_Chords;
using Chords = ChordsFixture;

TEST_F (Chords, LearnsTheNotesHeldWithinTwoSecondsOfTheLastOne)
{
    chords.setSampleRate (48000);
    EXPECT_EQ (chords.getParameterText (ChordsProcessor::chord), "Learning");
    // While learning, the incoming notes are swallowed. The clock stands at 1000, so the deadline
    // is 3000.
    EXPECT_EQ (processBlock (chords, { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67), noteOff (3, 60) }, 64),
               MidiEvents {});
    // At 2500 the repeated 64 moves the deadline to 4500. It must not enter the chord a second
    // time, and releasing it does not take it out.
    clock.time += 1500;
    EXPECT_EQ (processBlock (chords, { noteOn (0, 64), noteOff (1, 64) }, 64), MidiEvents {});
    clock.time += 2000;  // exactly at the renewed deadline: not past it yet
    processBlock (chords, {}, 64);
    EXPECT_TRUE (chords.getChords().empty());

    // 4501 is the first time past the deadline, and an empty block is enough to store the chord.
    clock.time += 1;
    chords.parametersChanged = false;
    processBlock (chords, {}, 64);
    ASSERT_EQ (chords.getChords(), (std::vector<ChordsProcessor::Chord> { { 60, 64, 67 } }));
    EXPECT_EQ (chords.parameters[ChordsProcessor::chord]->value, 0);
    EXPECT_TRUE (chords.parametersChanged);
    EXPECT_EQ (processBlock (chords, { noteOff (0, 67) }, 64), (MidiEvents { noteOff (0, 67) }));

    // Selecting past the last chord learns the next one; a new press starts a fresh collection.
    chords.parameters[ChordsProcessor::chord]->value = 9;
    chords.parameterChanged (ChordsProcessor::chord);
    // 9 is pulled back to 1, the size of the list, which is the learning slot.
    EXPECT_EQ (chords.parameters[ChordsProcessor::chord]->value, 1);
    processBlock (chords, { noteOn (0, 62) }, 64);
    clock.time += 2001;
    processBlock (chords, {}, 64);
    EXPECT_EQ (chords.getChords(), (std::vector<ChordsProcessor::Chord> { { 60, 64, 67 }, { 62 } }));
}

// A zone end of -1 waits to be learned: the first note-on sets the low end and the second the high
// end.
TEST_F (Chords, KeyZonesAreLearnedFromTheFirstNoteOns)
{
    load ({ { 60 } }, { { ChordsProcessor::lowKey, -1 }, { ChordsProcessor::highKey, -1 } });
    processBlock (chords, { noteOn (0, 40), noteOn (1, 50) }, 64);
    EXPECT_EQ (chords.parameters[ChordsProcessor::lowKey]->value, 40);
    EXPECT_EQ (chords.parameters[ChordsProcessor::highKey]->value, 50);
}

TEST_F (Chords, KeysOfTheZonePlayTheirChordAtOnce)
{
    // One octave up adds 12, so 60, 64, 67 sound as 72, 76, 79.
    load ({ { 60, 64, 67 } }, { { ChordsProcessor::octaveOffset, 1 } });
    // Even with a strum of 0 the notes start one sample apart, at 5, 6 and 7. Key 37 is in the
    // zone but has no chord, so it is swallowed; key 49 is above the zone and passes.
    EXPECT_EQ (processBlock (chords, { noteOn (5, 36), noteOn (10, 37), noteOn (12, 49), controller (13, 1, 1) }, 64),
               (MidiEvents { noteOn (5, 72), noteOn (6, 76), noteOn (7, 79), noteOn (12, 49), controller (13, 1, 1) }));
    // Releasing key 36 ends all its notes on the same sample, without the spacing of the note-ons.
    EXPECT_EQ (processBlock (chords, { noteOff (3, 36), noteOff (4, 37), noteOff (5, 49) }, 64),
               (MidiEvents { noteOff (3, 72), noteOff (3, 76), noteOff (3, 79), noteOff (5, 49) }));
}

TEST_F (Chords, StrumGapsShrinkByTheRate)
{
    // 100 ms at 48 kHz is a gap of 4800 samples, and the rate halves the next one to 2400: 10,
    // 4810, 7210. These fall in different blocks of 512, so waiting notes have to carry over.
    load ({ { 60, 64, 67 } }, { { ChordsProcessor::strum, 100 }, { ChordsProcessor::rate, 0.5 } });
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
    // Each row gets its own processor, since the ping-pong direction and sounding notes would
    // otherwise leak into the next row.
    for (auto& row : rows)
    {
        ManualClock c;
        ChordsProcessor p (c);
        auto blob = chordsBlob ({ { ChordsProcessor::lowKey, 36 }, { ChordsProcessor::highKey, 48 }, { ChordsProcessor::rate, 1 }, { ChordsProcessor::type, row.type },
                                  { ChordsProcessor::loop, row.loop } },
                                { { 60, 64, 67 } });
        p.setState (blob.getData(), (int) blob.getSize());
        p.setSampleRate (48000);
        EXPECT_EQ (processBlock (p, { noteOn (0, 36) }, row.numSamples), row.expected) << row.what;
    }
}

// The direction outlives the key press: the first press plays upwards, and the next one after a
// release plays downwards.
TEST_F (Chords, PingPongWithoutLoopAlternatesBetweenPresses)
{
    load ({ { 60, 64, 67 } }, { { ChordsProcessor::type, 2 } });
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67) }));
    processBlock (chords, { noteOff (0, 36) }, 64);
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 67), noteOn (1, 64), noteOn (2, 60) }));
}

// The note-offs still go out for both notes of the chord, although neither note-on was sent.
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
    // The selection is 0, so the first chord goes and { 62 } moves down to key 36. Key 37 is then
    // left without a chord, and the button returns to 0 by itself.
    set (ChordsProcessor::deleteButton, 1);
    EXPECT_EQ (chords.getChords(), (std::vector<ChordsProcessor::Chord> { { 62 } }));
    EXPECT_EQ (chords.parameters[ChordsProcessor::chord]->value, 0);
    EXPECT_EQ (chords.parameters[ChordsProcessor::deleteButton]->value, 0);
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36), noteOn (1, 37) }, 64), (MidiEvents { noteOn (0, 62) }));

    // Delete at 0 does nothing; a selection past the list deletes nothing.
    set (ChordsProcessor::deleteButton, 0);
    // Written without an announcement, so the selection is still 5 when the delete arrives.
    chords.parameters[ChordsProcessor::chord]->value = 5;
    set (ChordsProcessor::deleteButton, 1);
    EXPECT_EQ (chords.getChords().size(), 1u);
}

TEST_F (Chords, OctaveChangeReleasesWhatWasStrummedAndCancelsStrums)
{
    load ({ { 60, 64, 67 } }, { { ChordsProcessor::strum, 100 } });
    // Only 60 has sounded by the end of this block; 64 is due at sample 4800.
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 60) }));
    set (ChordsProcessor::octaveOffset, 1);
    // The release comes at the start of the next block, at the pitch that was played and not the
    // shifted one. The run goes past sample 4800 to show that 64 was cancelled.
    EXPECT_EQ (processBlocks (chords, {}, 8192, 512), (MidiEvents { noteOff (0, 60) }));
    EXPECT_EQ (chords.getNumStrums(), 0u);

    // reset does the same and leaves nothing behind to release twice.
    processBlock (chords, { noteOn (0, 36) }, 64);
    // The octave offset is still 1, so the note to release is 72.
    chords.reset();
    EXPECT_EQ (processBlock (chords, {}, 64), (MidiEvents { noteOff (0, 72) }));
    EXPECT_EQ (processBlock (chords, {}, 64), MidiEvents {});
}

TEST_F (Chords, ALoopWhoseKeyLostItsChordEnds)
{
    // A strum of 1 ms is 48 samples, which puts the notes at 0, 48 and 96.
    load ({ { 60, 64, 67 } }, { { ChordsProcessor::strum, 1 }, { ChordsProcessor::loop, 1 } });
    EXPECT_EQ (processBlock (chords, { noteOn (0, 36) }, 64), (MidiEvents { noteOn (0, 60), noteOn (48, 64) }));
    chords.parameters[ChordsProcessor::lowKey]->value = 40;  // key 36 now lies below the zone
    // The pass already under way finishes: 67 is due at 96, which is 32 samples into this run.
    // Starting the next pass finds no chord for the key, so the loop ends.
    EXPECT_EQ (processBlocks (chords, {}, 1024, 64), (MidiEvents { noteOn (32, 67) }));
    EXPECT_EQ (chords.getNumStrums(), 0u);
}

TEST_F (Chords, Texts)
{
    struct Row { std::vector<std::pair<int, double>> values; int index; const char* expected; };
    // The zone starts at key 36, named C1, so selection 5 is key 41, F1. With one chord stored,
    // selection 1 is the learning slot, while 5 and -3 name no chord and give no notes.
    const Row rows[] = {
        { {}, ChordsProcessor::chord, "C1" },
        { { { ChordsProcessor::chord, 1 } }, ChordsProcessor::chord, "Learning" },
        { {}, ChordsProcessor::chordNotes, "C3/E3/G3" },
        { { { ChordsProcessor::chord, 1 } }, ChordsProcessor::chordNotes, "Hold a Chord For Two Seconds" },
        { { { ChordsProcessor::chord, 5 } }, ChordsProcessor::chord, "F1" },  // a restored selection past the list
        { { { ChordsProcessor::chord, 5 } }, ChordsProcessor::chordNotes, "" },
        { { { ChordsProcessor::chord, -3 } }, ChordsProcessor::chordNotes, "" },
        { {}, ChordsProcessor::type, "Forward" },
        { { { ChordsProcessor::type, 1 } }, ChordsProcessor::type, "Reverse" },
        { { { ChordsProcessor::type, 2 } }, ChordsProcessor::type, "PingPong" },
        { { { ChordsProcessor::type, 7 } }, ChordsProcessor::type, "PingPong" },
        { { { ChordsProcessor::strum, 200 } }, ChordsProcessor::strum, "200ms" },
        { { { ChordsProcessor::loop, 1 } }, ChordsProcessor::loop, "On" },
        { { { ChordsProcessor::lowKey, -1 } }, ChordsProcessor::lowKey, "Learn" },
        { { { ChordsProcessor::rate, 0.5 } }, ChordsProcessor::rate, "0.50" },
        { {}, ChordsProcessor::deleteButton, "Ok" },
    };
    for (auto& row : rows)
    {
        ManualClock c;
        ChordsProcessor p (c);
        std::vector<std::pair<int, double>> values { { ChordsProcessor::lowKey, 36 }, { ChordsProcessor::highKey, 48 } };
        // Row values follow the zone defaults, so the row with lowKey -1 replaces the 36.
        values.insert (values.end(), row.values.begin(), row.values.end());
        auto blob = chordsBlob (values, { { 60, 64, 67 } });
        p.setState (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getParameterText (row.index), row.expected) << row.index << " " << row.expected;
    }
    EXPECT_EQ (chords.parameters[ChordsProcessor::type]->choices, juce::StringArray ({ "Forward", "Reverse", "PingPong" }));
}
}

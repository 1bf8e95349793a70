/*
 * Checks the factory that lists the MIDI processors by name and puts a new one into a slot owned
 * by a unique_ptr. A known name replaces what the slot holds, while an unknown one keeps the
 * object and only relabels it. Deletions are counted through a small test processor, so ownership
 * can be checked without touching a deleted object.
 */
#include "midi/MMIDIProcessor_Chords.h"
#include "midi/MMIDIProcessor_Crossfader.h"
#include "midi/MMIDIProcessor_KeySwitching.h"
#include "midi/MMIDIProcessor_KeyVelSplit.h"
#include "midi/MMIDIProcessor_NoteDelay.h"
#include "midi/MMIDIProcessor_RoundRobin.h"
#include "midi/MMIDIProcessor_StickyKeys.h"
#include "midi/MMIDIProcessor_Transpose.h"
#include "midi/MidiProcessorFactory.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Adds one to the caller's counter when destroyed. It holds a reference, so the counter has to
// outlive the processor.
class CountedProcessor : public MMIDIProcessor
{
public:
    explicit CountedProcessor (int& deletions) : deleted (deletions) {}
    ~CountedProcessor() override { ++deleted; }
    int& deleted;
};

// True for T and for classes derived from it; a null pointer gives false.
template <typename T>
bool is (const MMIDIProcessor* p) { return dynamic_cast<const T*> (p) != nullptr; }

TEST (MidiProcessorFactory, NamesInMenuOrder)
{
    // The existing entry shows that names are appended and the array is not cleared.
    juce::StringArray names { "already there" };
    getMidiProcessorNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "already there", "Chords & Strum", "Crossfader", "KeyNote Switch",
                                           "Key Vel Split", "Note Delay", "Round Robin", "Sticky Keys", "Transpose" }));
}

TEST (MidiProcessorFactory, EveryNameMakesItsProcessor)
{
    struct Row { const char* name; std::function<bool (const MMIDIProcessor*)> isRightType; int numParameters; };
    const Row rows[] = {
        { "Chords & Strum", is<MMIDIProcessor_Chords>, 10 },
        { "Crossfader", is<MMIDIProcessor_Crossfader>, 4 },
        { "KeyNote Switch", is<MMIDIProcessor_KeySwitching>, 5 },
        { "Key Vel Split", is<MMIDIProcessor_KeyVelSplit>, 4 },
        { "Note Delay", is<MMIDIProcessor_NoteDelay>, 4 },
        { "Round Robin", is<MMIDIProcessor_RoundRobin>, 3 },
        { "Sticky Keys", is<MMIDIProcessor_StickyKeys>, 3 },
        { "Transpose", is<MMIDIProcessor_Transpose>, 2 },
    };
    for (auto& row : rows)
    {
        // A fresh empty slot for each row, so a processor made for an earlier name cannot pass for
        // this one.
        std::unique_ptr<MMIDIProcessor> slot;
        createMidiProcessor (row.name, slot, 1234);
        // An assertion that stops the test here, because the lines below dereference the slot.
        ASSERT_NE (slot, nullptr) << row.name;
        EXPECT_TRUE (row.isRightType (slot.get())) << row.name;
        EXPECT_EQ (slot->name, row.name);
        EXPECT_EQ (slot->owner, 1234);
        EXPECT_EQ (slot->getNumParameters(), row.numParameters) << row.name;
        EXPECT_EQ (slot->sampleRate, 44100);
        EXPECT_FALSE (slot->parametersChanged);
    }
}

TEST (MidiProcessorFactory, ReplacingDeletesTheOldProcessor)
{
    int deleted = 0;
    // Declared after the counter, so it is destroyed first and its destructor still has a valid
    // counter to add to.
    std::unique_ptr<MMIDIProcessor> slot = std::make_unique<CountedProcessor> (deleted);
    createMidiProcessor ("Transpose", slot, 1);
    EXPECT_EQ (deleted, 1);
    EXPECT_TRUE (is<MMIDIProcessor_Transpose> (slot.get()));
}

TEST (MidiProcessorFactory, AnUnknownNameKeepsTheProcessorUnderTheNewName)
{
    int deleted = 0;
    std::unique_ptr<MMIDIProcessor> slot = std::make_unique<CountedProcessor> (deleted);
    auto* kept = slot.get();
    // The match is exact: different case or a trailing space makes a name unknown. Name and owner
    // are still updated on the kept object.
    for (auto* name : { "transpose", "Transpose ", "" })
    {
        createMidiProcessor (name, slot, 77);
        EXPECT_EQ (slot.get(), kept);
        EXPECT_EQ (slot->name, name);
        EXPECT_EQ (slot->owner, 77);
    }
    EXPECT_EQ (deleted, 0);

    // With nothing in the slot there is no object to relabel, and it has to stay null.
    std::unique_ptr<MMIDIProcessor> empty;
    createMidiProcessor ("No Such Thing", empty, 77);
    EXPECT_EQ (empty, nullptr);
}
}

/*
 * Creates MIDI processors by name through a table that pairs each name with a creating function.
 * The menu names are a separate list in their own order, so a new processor has to be added to
 * both, spelled the same.
 */
#include "MidiProcessorFactory.h"

#include "MMIDIProcessor_Chords.h"
#include "MMIDIProcessor_Crossfader.h"
#include "MMIDIProcessor_KeySwitching.h"
#include "MMIDIProcessor_KeyVelSplit.h"
#include "MMIDIProcessor_NoteDelay.h"
#include "MMIDIProcessor_RoundRobin.h"
#include "MMIDIProcessor_StickyKeys.h"
#include "MMIDIProcessor_Transpose.h"

namespace
{
// Returning the base pointer gives every instantiation one function type, so all of them fit the
// same table. Each processor must be constructible without arguments; Chords then uses its default
// clock.
template <typename Processor>
std::unique_ptr<MMIDIProcessor> make()
{
    return std::make_unique<Processor>();
}

struct Entry
{
    const char* name;
    std::unique_ptr<MMIDIProcessor> (*create)();
};

// In the order the names are matched.
const Entry factories[] = {
    { "KeyNote Switch", make<MMIDIProcessor_KeySwitching> },
    { "Sticky Keys", make<MMIDIProcessor_StickyKeys> },
    { "Transpose", make<MMIDIProcessor_Transpose> },
    { "Round Robin", make<MMIDIProcessor_RoundRobin> },
    { "Chords & Strum", make<MMIDIProcessor_Chords> },
    { "Key Vel Split", make<MMIDIProcessor_KeyVelSplit> },
    { "Note Delay", make<MMIDIProcessor_NoteDelay> },
    { "Crossfader", make<MMIDIProcessor_Crossfader> },
};
}

void getMidiProcessorNames (juce::StringArray& names)
{
    for (auto* n : { "Chords & Strum", "Crossfader", "KeyNote Switch", "Key Vel Split", "Note Delay", "Round Robin",
                     "Sticky Keys", "Transpose" })
        names.add (n);
}

void createMidiProcessor (const juce::String& name, std::unique_ptr<MMIDIProcessor>& slot,
                          juce::pointer_sized_int owner)
{
    for (auto& f : factories)
    {
        if (name == f.name)
        {
            // The new processor is built before the assignment deletes the old one, so both exist
            // for a moment.
            slot = f.create();
            break;
        }
    }
    if (slot == nullptr)
        return;
    // Set after construction, so a processor's constructor cannot rely on its owner or name.
    slot->owner = owner;
    slot->name = name;
}

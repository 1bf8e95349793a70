/*
 * Counts note-ons from 1 to Total across blocks and passes the one whose count equals Slot, while
 * other events pass uncounted.
 */
#include "MMIDIProcessor_RoundRobin.h"

MMIDIProcessor_RoundRobin::MMIDIProcessor_RoundRobin()
{
    addParameter ("Slot", 1, 1, 99, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("Total", 1, 1, 99, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("Reset", 0, 0, 1, 1, 0, true, 0, "Ok", "Done", "", "", false);
}

void MMIDIProcessor_RoundRobin::reset()
{
    counter = 1;
}

void MMIDIProcessor_RoundRobin::parameterChanged (int index)
{
    if (index != resetButton)
        return;
    counter = 1;
    setOwnValue (resetButton, 0);
}

void MMIDIProcessor_RoundRobin::process (juce::MidiBuffer& midi, int, juce::AudioBuffer<float>*)
{
    auto& out = freshOutput();
    for (const auto event : midi)
    {
        if (! event.getMessage().isNoteOn())
        {
            out.pass (event);
            continue;
        }
        // The count is compared before it advances: after a reset, Slot 2 of Total 3 passes
        // note-ons 2, 5 and 8. A count left above a lowered Total wraps to 1 after this note-on.
        if (counter == paramValue (slot))
            out.pass (event);
        counter += 1;
        if (counter > paramValue (total))
            counter = 1;
    }
    replaceWithOutput (midi);
}

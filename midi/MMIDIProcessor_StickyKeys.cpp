/*
 * Builds its output from incoming note-ons alone, so a key's own note-off never reaches the
 * output. The list held carries the sounding notes from block to block, and panic, reset and a
 * second press in Switch type end notes through it. A reset takes effect at the start of the next
 * process call.
 */
#include "MMIDIProcessor_StickyKeys.h"

MMIDIProcessor_StickyKeys::MMIDIProcessor_StickyKeys()
{
    addParameter ("Type", 0, 0, 1, 1, 0, true, 0, "Hold", "Switch", "", "", false);
    addParameter ("Panic Key", -1, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true);
    addParameter ("Panic Vel", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", false);
}

void MMIDIProcessor_StickyKeys::reset()
{
    held.requestRelease();
}

void MMIDIProcessor_StickyKeys::process (juce::MidiBuffer& midi, int, juce::AudioBuffer<float>*)
{
    auto& out = freshOutput();
    held.flushPendingRelease (out);

    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (! msg.isNoteOn())
            continue;
        const int n = msg.getNoteNumber(), c = msg.getChannel(), v = msg.getVelocity();
        const int p = event.samplePosition;

        // A press that teaches a panic value or triggers the panic is consumed and does not sound.
        // Panic Vel 0 matches nothing, because a note-on with velocity 0 counts as a note-off.
        if (paramInt (panicKey) == -1)
            setOwnValue (panicKey, n);
        else if (paramInt (panicVelocity) == -1)
            setOwnValue (panicVelocity, v);
        else if (n == paramInt (panicKey) || v == paramInt (panicVelocity))
            held.releaseAll (out, p);
        else if (paramValue (type) != 0)
        {
            if (held.removeFirst (n, c))
                out.noteOff (c, n, p);
            else
            {
                held.append (n, c);
                out.noteOn (c, n, v, p);
            }
        }
        else
        {
            out.noteOn (c, n, v, p);
            // A repeated key sounds again but is listed once, so a release writes a single
            // note-off for it.
            if (! held.contains (n, c))
                held.append (n, c);
        }
    }
    replaceWithOutput (midi);
}

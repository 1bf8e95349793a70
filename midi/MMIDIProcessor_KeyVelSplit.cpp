/*
 * Filters notes by key and velocity and remembers in passed the ones it let through. A reset or
 * parameter change only requests their release; the note-offs are written at the start of the next
 * process call, before its events are tested. Events other than notes go through untouched.
 */
#include "MMIDIProcessor_KeyVelSplit.h"

MMIDIProcessor_KeyVelSplit::MMIDIProcessor_KeyVelSplit()
{
    addParameter ("K.Zone Low", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true);
    addParameter ("K.Zone High", 127, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true);
    addParameter ("V.Zone Low", 0, 0, 127, 1, 60, true, 2, "", "", "", "", false);
    addParameter ("V.Zone High", 127, 0, 127, 1, 60, true, 2, "", "", "", "", false);
}

void MMIDIProcessor_KeyVelSplit::reset()
{
    passed.requestRelease();
}

void MMIDIProcessor_KeyVelSplit::parameterChanged (int)
{
    passed.requestRelease();
}

void MMIDIProcessor_KeyVelSplit::process (juce::MidiBuffer& midi, int, juce::AudioBuffer<float>*)
{
    auto& out = freshOutput();
    passed.flushPendingRelease (out);

    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        const bool on = msg.isNoteOn();
        if (! on && ! msg.isNoteOff())
        {
            out.pass (event);
            continue;
        }
        const int n = msg.getNoteNumber();
        if (on)
        {
            // A learned bound already applies to the note that taught it. With both at -1, note 48
            // sets the low key but is still above the high bound of -1 and is dropped; note 72
            // then sets the high key and lies inside the key range.
            if (paramInt (keyLow) == -1)
                setOwnValue (keyLow, n);
            else if (paramInt (keyHigh) == -1)
                setOwnValue (keyHigh, n);
        }
        const int v = msg.getVelocity();
        if (n < paramInt (keyLow) || n > paramInt (keyHigh) || v < paramInt (velocityLow) || v > paramInt (velocityHigh))
            continue;
        out.pass (event);
        if (on)
            passed.append (n, msg.getChannel());
        else
            passed.removeFirst (n, msg.getChannel());
    }
    replaceWithOutput (midi);
}

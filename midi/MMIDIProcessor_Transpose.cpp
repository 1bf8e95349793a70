/*
 * Rewrites note-ons and note-offs to a shifted key and passes other events unchanged. The list
 * sounding holds the shifted notes, not the played keys. A note-off is shifted by the current
 * parameters, so after a change it would miss the older note; that is why a change requests a
 * release, carried out before the next block's events.
 */
#include "MMIDIProcessor_Transpose.h"

MMIDIProcessor_Transpose::MMIDIProcessor_Transpose()
{
    addParameter ("Transpose", 0, -96, 96, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("Octave", 0, -12, 12, 1, 0, true, 2, "", "", "", "", false);
}

void MMIDIProcessor_Transpose::parameterChanged (int)
{
    sounding.requestRelease();
}

// The subtracted term is negative for upward octaves: note 60 with Transpose 2 and Octave 1 gives
// 60 + 2 + 12 = 74. The 64-bit sum cannot overflow before it is clamped.
int MMIDIProcessor_Transpose::target (int note) const noexcept
{
    return clampMidi ((int64_t) note + paramInt (semitones) - truncToInt (-12.0 * paramValue (octave)));
}

void MMIDIProcessor_Transpose::process (juce::MidiBuffer& midi, int, juce::AudioBuffer<float>*)
{
    auto& out = freshOutput();
    sounding.flushPendingRelease (out);

    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (msg.isNoteOn())
        {
            const int t = target (msg.getNoteNumber());
            sounding.append (t, msg.getChannel());
            out.noteOn (msg.getChannel(), t, msg.getVelocity(), event.samplePosition);
        }
        else if (msg.isNoteOff())
        {
            const int t = target (msg.getNoteNumber());
            sounding.removeFirst (t, msg.getChannel());
            out.noteOff (msg.getChannel(), t, event.samplePosition);
        }
        else
        {
            out.pass (event);
        }
    }
    replaceWithOutput (midi);
}

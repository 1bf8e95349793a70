#include "MMIDIProcessor_NoteDelay.h"

#include <algorithm>
#include <cmath>

MMIDIProcessor_NoteDelay::MMIDIProcessor_NoteDelay()
{
    addParameter ("Delay", 0, 0, 1000, 1, 500, true, 0, "", "", "", "ms", false);
    addParameter ("Feedback", 0, 0, 100, 1, 50, false, 0, "", "", "", "%", false);
    addParameter ("Transpose", 0, -96, 96, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("EchoOriginal", 0, 0, 1, 1, 0, true, 0, "Off", "On", "", "", false);
    pending.reserve (maxPending);
}

void MMIDIProcessor_NoteDelay::schedule (const juce::MidiMessage& msg)
{
    if (pending.size() >= maxPending)
        pending.erase (pending.begin());
    // Echoes are measured from the block's start, not from the event's position in it.
    pending.push_back ({ (uint8_t) clampMidi ((int64_t) msg.getNoteNumber() + paramInt (transpose)),
                         (uint8_t) msg.getChannel(), (uint8_t) msg.getVelocity(),
                         clock + sampleRate / 1000.0 * paramValue (delay), msg.isNoteOn(), true });
}

void MMIDIProcessor_NoteDelay::play (DelayedNote& d, juce::MidiBuffer& out, int i)
{
    if (! d.firstPass && d.isNoteOn)
        writeNoteOff (out, d.channel, d.note, i);
    d.firstPass = false;
    if (d.isNoteOn)
        writeNoteOn (out, d.channel, d.note, d.velocity, i);
    else
        writeNoteOff (out, d.channel, d.note, i);

    const double fb = paramValue (feedback);
    if (fb > 0 && d.velocity > 0)
    {
        d.dueTime += sampleRate / 1000.0 * paramValue (delay);
        d.velocity = (uint8_t) clampMidi (truncToInt (d.velocity * fb / 100.0));
        if (d.velocity == 0)
            d.dueTime = -1;
    }
    else
    {
        d.dueTime = -1;
    }
}

int MMIDIProcessor_NoteDelay::nextDueIndex (int from, int numSamples) const noexcept
{
    double earliest = HUGE_VAL;
    for (auto& d : pending)
        if (d.dueTime != -1)
            earliest = std::min (earliest, d.dueTime);
    return firstDueIndex (earliest, clock, from, numSamples);
}

void MMIDIProcessor_NoteDelay::process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>*)
{
    auto& out = freshOutput();
    const bool echoOriginals = paramValue (echoOriginal) > 0;
    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (! msg.isNoteOn() && ! msg.isNoteOff())
        {
            pass (out, event);
            continue;
        }
        schedule (msg);
        if (echoOriginals)
            pass (out, event);
    }

    // Sample by sample, every due entry in creation order; samples where nothing can be due are skipped.
    for (int i = nextDueIndex (0, numSamples); i < numSamples; i = nextDueIndex (i + 1, numSamples))
        for (auto& d : pending)
            if (d.dueTime != -1 && d.dueTime <= clock + i)
                play (d, out, i);

    pending.erase (std::remove_if (pending.begin(), pending.end(), [] (const DelayedNote& d) { return d.dueTime == -1; }),
                   pending.end());
    replaceWithOutput (midi);
    clock += numSamples;
}

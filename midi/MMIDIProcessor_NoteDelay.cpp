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

void MMIDIProcessor_NoteDelay::push (DelayedNote d, double notBefore)
{
    // A due time that is not a number never comes; it must not break the heap's ordering either.
    d.playsAt = std::isnan (d.dueTime) ? HUGE_VAL : std::max (std::ceil (d.dueTime), notBefore);
    pending.push_back (d);
    std::push_heap (pending.begin(), pending.end(), PlaysLater());
}

void MMIDIProcessor_NoteDelay::dropOldest()
{
    // A batch at once, so a stream that keeps the list full pays the reordering once per batch, not per note.
    auto firstKept = pending.begin() + (long) dropBatch;
    std::nth_element (pending.begin(), firstKept, pending.end(),
                      [] (const DelayedNote& a, const DelayedNote& b) { return a.order < b.order; });
    pending.erase (pending.begin(), firstKept);
    std::make_heap (pending.begin(), pending.end(), PlaysLater());
}

void MMIDIProcessor_NoteDelay::schedule (const juce::MidiMessage& msg)
{
    // Echoes are measured from the block's start, not from the event's position in it.
    const DelayedNote d { (uint8_t) clampMidi ((int64_t) msg.getNoteNumber() + paramInt (transpose)),
                          (uint8_t) msg.getChannel(), (uint8_t) msg.getVelocity(),
                          clock + sampleRate / 1000.0 * paramValue (delay), msg.isNoteOn(), true, nextOrder++, 0 };
    if (d.dueTime == -1)
        return;
    if (pending.size() >= maxPending)
        dropOldest();
    push (d, clock);
}

void MMIDIProcessor_NoteDelay::play (DelayedNote& d, MidiWriter& out, int i)
{
    if (! d.firstPass && d.isNoteOn)
        out.noteOff (d.channel, d.note, i);
    d.firstPass = false;
    if (d.isNoteOn)
        out.noteOn (d.channel, d.note, d.velocity, i);
    else
        out.noteOff (d.channel, d.note, i);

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

void MMIDIProcessor_NoteDelay::process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>*)
{
    // Passed events and echoes are written apart, each in position order, and merged: cheaper than inserting
    // echoes between events already written.
    auto& out = freshOutput();
    passed.clear();
    echoes.clear();
    const bool echoOriginals = paramValue (echoOriginal) > 0;
    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (! msg.isNoteOn() && ! msg.isNoteOff())
        {
            passed.pass (event);
            continue;
        }
        schedule (msg);
        if (echoOriginals)
            passed.pass (event);
    }

    // An entry plays at most once per sample: one that is due again at once waits for the next sample.
    const double blockEnd = clock + numSamples;
    while (! pending.empty() && pending.front().playsAt < blockEnd)
    {
        std::pop_heap (pending.begin(), pending.end(), PlaysLater());
        auto d = pending.back();
        pending.pop_back();
        const int i = (int) (d.playsAt - clock);
        play (d, echoes, i);
        if (d.dueTime != -1)
            push (d, clock + i + 1);
    }

    out.addMerged (passed.getBuffer(), echoes.getBuffer());
    replaceWithOutput (midi);
    clock += numSamples;
}

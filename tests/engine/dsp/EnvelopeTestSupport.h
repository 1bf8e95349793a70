#pragma once

#include "engine/dsp/EnvelopeBank.h"

#include <string>

/** The zone values one envelope bank reads, and the sample loop the block renderer runs around it. */
struct EnvelopeValues
{
    float attack = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
    float velocity = 0.0f;   // ".V": 0 ignores the note's velocity
    float cp = 0.0f, c = 0.0f, unison = 0.0f;
    float mode = 0.0f;
    float sampleRate = 44100.0f;

    void bindTo (EnvelopeBank& bank) const
    {
        bank.bind (&velocity, &c, &cp, &attack, &decay, &sustain, &release, sampleRate, &unison, mode);
    }
};

/** One sample as the block renderer runs it: the advance, then the stolen notes. */
inline void runEnvelopeSample (EnvelopeBank& bank, DspCpu::Width width = DspCpu::Width::scalar)
{
    bank.advance (width);
    bank.startStolenNotes();
}

/** The pending list as text, then emptied as the hand-over does: "42" for a marker, "on60@3" for a note
    on lane 3. */
inline std::string takeEnvelopeEvents (EnvelopeBank& bank)
{
    std::string text;
    for (const auto& e : bank.pendingEvents)
    {
        if (! text.empty())
            text += ' ';
        if (e.kind == VoiceEvent::marker)
            text += std::to_string (e.markerValue);
        else
            text += (e.kind == VoiceEvent::noteOn ? "on" : "off") + std::to_string (e.note) + "@" + std::to_string (e.lane);
    }
    bank.pendingEvents.clear();
    return text;
}

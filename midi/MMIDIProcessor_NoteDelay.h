#pragma once

#include "MMIDIProcessor.h"

#include <vector>

/** MMIDIProcessor_NoteDelay ("Note Delay"): repeats every note event after "Delay" ms, each echo quieter by
    "Feedback" per cent, optionally transposed and with or without the original. */
class MMIDIProcessor_NoteDelay : public MMIDIProcessor
{
public:
    enum Parameter { delay, feedback, transpose, echoOriginal };

    /** Feedback 100 never lets an echo end: beyond this many the oldest pending echoes are dropped. */
    static constexpr size_t maxPending = 4096;

    MMIDIProcessor_NoteDelay();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;

    size_t getNumPending() const noexcept { return pending.size(); }

private:
    /** An echo waiting on the processor's clock; due time -1 means finished. */
    struct DelayedNote
    {
        uint8_t note;
        uint8_t channel;
        uint8_t velocity;
        double dueTime;
        bool isNoteOn;
        bool firstPass;
    };

    void schedule (const juce::MidiMessage& msg);
    void play (DelayedNote& d, juce::MidiBuffer& out, int i);
    /** The first sample index at or after from whose clock time may have an entry due; numSamples when none. */
    int nextDueIndex (int from, int numSamples) const noexcept;

    std::vector<DelayedNote> pending;  // in order of creation
    double clock = 0;  // samples processed so far
};

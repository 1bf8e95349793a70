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
    /** How many of the oldest make way at once when the list is full. */
    static constexpr size_t dropBatch = maxPending / 8;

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
        uint64_t order;     // creation order
        double playsAt;     // the sample (on clock) it plays at: the first whole one not before dueTime
    };

    /** Due entries play sample by sample and, within a sample, in creation order: a heap on (playsAt, order)
        gives that order without visiting every pending echo at every sample. */
    struct PlaysLater
    {
        bool operator() (const DelayedNote& a, const DelayedNote& b) const noexcept
        {
            return a.playsAt != b.playsAt ? a.playsAt > b.playsAt : a.order > b.order;
        }
    };

    void schedule (const juce::MidiMessage& msg);
    void push (DelayedNote d, double notBefore);
    void dropOldest();
    void play (DelayedNote& d, MidiWriter& out, int i);

    std::vector<DelayedNote> pending;  // a heap ordered by PlaysLater
    MidiWriter passed, echoes;
    uint64_t nextOrder = 0;
    double clock = 0;  // samples processed so far
};

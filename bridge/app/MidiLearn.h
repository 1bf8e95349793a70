// MidiLearn: the bridge's map from MIDI controllers to parameters of the hosted plug-in, and how it is learned.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** One learned mapping: controller ccNumber sets parameter parameterIndex. */
struct MidiLearnEntry
{
    int32_t parameterIndex = 0;
    int32_t ccNumber = 0;

    bool operator== (const MidiLearnEntry& o) const noexcept
    {
        return parameterIndex == o.parameterIndex && ccNumber == o.ccNumber;
    }
};

/** The learn list and the learning in progress.

    Learning is armed from the start and by "Learn New": the next parameter change the plug-in reports and the
    next controller message of an incoming block make an entry, whichever comes second completing it. The
    stream thread, the command thread, the message thread and the plug-in's reporting thread all reach this
    object, so every operation takes one short lock. */
class MidiLearn
{
public:
    MidiLearn();

    /** "Learn New": forget what was captured and wait for a parameter and a controller. */
    void arm();
    bool isArmed() const;

    /** A parameter change reported by the plug-in. */
    void parameterChanged (int parameterIndex);

    /** The controller messages of an incoming block, in order (only while armed). */
    void captureControllers (const juce::MidiBuffer& midi);

    /** A parameter value the learned controllers of a block ask for. */
    struct Change
    {
        int parameterIndex;
        float value;
    };

    /** The changes the block's controllers make: for each controller message in order, one per entry whose
        ccNumber matches, in list order. out is emptied first; it keeps its capacity (reserved here up to
        maxChangesPerBlock, beyond which changes are dropped, so the audio thread never allocates). */
    void changesFor (const juce::MidiBuffer& midi, std::vector<Change>& out) const;
    static constexpr size_t maxChangesPerBlock = 4096;

    std::vector<MidiLearnEntry> getEntries() const;
    size_t size() const;
    bool isEmpty() const   { return size() == 0; }

    /** Adds entries at the end (the defaults file at start-up). */
    void append (const std::vector<MidiLearnEntry>& entries);
    /** Makes entries the whole list (a received state: it holds the instance's list as saved, defaults
        included, so adding it to what start-up read would double them at every session). */
    void replace (const std::vector<MidiLearnEntry>& entries);
    void removeAll();
    /** Removes entry i; false when there is none. */
    bool remove (int i);

private:
    void completeIfBothCaptured();

    mutable juce::SpinLock lock;
    std::vector<MidiLearnEntry> entries;
    bool armed = true;
    int learnCc = -1, learnParam = -1;
};

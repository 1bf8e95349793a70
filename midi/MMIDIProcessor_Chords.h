#pragma once

#include "MMIDIProcessor.h"
#include "MillisecondClock.h"
#include "NoteKeyList.h"

#include <vector>

/** MMIDIProcessor_Chords ("Chords & Strum"): learns chords from held notes and plays one per key of a trigger
    zone, at once or strummed with an accelerating rhythm (forward, reverse or ping-pong, optionally looping). */
class MMIDIProcessor_Chords : public MMIDIProcessor
{
public:
    enum Parameter { lowKey, highKey, chord, chordNotes, octaveOffset, strum, rate, type, loop, deleteButton };
    enum StrumType { forwardType, reverseType, pingPongType };

    /** Learning ends this long after the last note-on collected, measured on clock. */
    static constexpr double learnPeriodMs = 2000;

    explicit MMIDIProcessor_Chords (const MillisecondClock& clock = MillisecondClock::system());

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void reset() override;
    /** The values, then the chord count and every chord as a note count and its notes, all little-endian. */
    void getState (juce::MemoryBlock& dest) override;
    /** Restores what getState wrote; a blob whose counts cannot fit in it is refused and changes nothing. */
    void setState (const void* data, int sizeInBytes) override;
    juce::String getParameterText (int index) const override;
    void parameterChanged (int index) override;

    using Chord = std::vector<int>;
    const std::vector<Chord>& getChords() const noexcept { return chords; }
    size_t getNumStrums() const noexcept                 { return strums.size(); }

private:
    struct StrumEvent
    {
        std::vector<int> notes;  // still to play
        double dueTime;          // samples on clock
        double interval;         // ms to the next note
        int velocity;
        int key;
        int channel;
        bool forward;
        bool firstPass;
    };

    bool isLearning() const noexcept;
    /** The chord key n plays, or null when n is below the zone or past the chord list. */
    const Chord* chordForKey (int n) const noexcept;
    std::vector<int> playedNotes (const Chord& c) const;
    int playedNote (int chordNote) const noexcept;

    /** The chord a note event plays; keys above the zone are passed (and give null), like keys without one. */
    const Chord* triggeredChord (const juce::MidiMessageMetadata& event, MidiWriter& out);
    void noteOn (const juce::MidiMessageMetadata& event, MidiWriter& out);
    void noteOff (const juce::MidiMessageMetadata& event, MidiWriter& out);
    void completeLearning();
    void strumNotes (MidiWriter& out, int numSamples);
    void playNext (StrumEvent& s, MidiWriter& out, int i);
    int nextDueIndex (int from, int numSamples) const noexcept;

    const MillisecondClock& millisecondClock;
    std::vector<Chord> chords;
    std::vector<StrumEvent> strums;  // in order of creation
    double learnDeadline = -1;       // millisecond-counter time learning ends; -1 when not learning
    std::vector<int> learnedNotes;   // each once, in order of first press
    MidiWriter written, strummed;    // what the events wrote, and the strummed notes, merged at the end
    NoteKeyList soundingNotes;       // every note-on a strum wrote; its release-pending flag also ends the strums
    double clock = 0;                // samples processed so far
    bool nextPingPongForward = true;
};

#pragma once

#include "MMIDIProcessor.h"
#include "NoteKeyList.h"

/** MMIDIProcessor_Transpose ("Transpose"): shifts notes by semitones and octaves; a change of either releases
    every note it shifted before. */
class MMIDIProcessor_Transpose : public MMIDIProcessor
{
public:
    enum Parameter { semitones, octave };

    MMIDIProcessor_Transpose();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void parameterChanged (int index) override;

private:
    int target (int note) const noexcept;

    NoteKeyList sounding;
};

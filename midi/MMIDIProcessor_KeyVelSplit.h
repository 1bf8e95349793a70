#pragma once

#include "MMIDIProcessor.h"
#include "NoteKeyList.h"

/** MMIDIProcessor_KeyVelSplit ("Key Vel Split"): passes only the notes inside a key range and a velocity range. */
class MMIDIProcessor_KeyVelSplit : public MMIDIProcessor
{
public:
    enum Parameter { keyLow, keyHigh, velocityLow, velocityHigh };

    MMIDIProcessor_KeyVelSplit();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void reset() override;
    void parameterChanged (int index) override;

private:
    NoteKeyList passed;
};

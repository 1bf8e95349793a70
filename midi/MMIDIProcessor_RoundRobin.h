#pragma once

#include "MMIDIProcessor.h"

/** MMIDIProcessor_RoundRobin ("Round Robin"): of every "Total" note-ons only the one at "Slot" passes, so several
    instruments can take turns. */
class MMIDIProcessor_RoundRobin : public MMIDIProcessor
{
public:
    enum Parameter { slot, total, resetButton };

    MMIDIProcessor_RoundRobin();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void reset() override;
    void parameterChanged (int index) override;

private:
    double counter = 0;  // 0 until the first reset: the very first note-on is removed
};

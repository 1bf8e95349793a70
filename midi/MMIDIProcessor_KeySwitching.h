#pragma once

#include "MMIDIProcessor.h"

/** MMIDIProcessor_KeySwitching ("KeyNote Switch"): keys of a low switch zone turn the notes above it on or off,
    either latching (Switch) or while the key switch is held (Hold). */
class MMIDIProcessor_KeySwitching : public MMIDIProcessor
{
public:
    enum Parameter { keySwitch, lowZone, defaultOn, type, hold };

    MMIDIProcessor_KeySwitching();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void parameterChanged (int index) override;

    bool isActive() const noexcept { return active; }

private:
    void learnKeys (const juce::MidiBuffer& midi);

    bool active = false;
};

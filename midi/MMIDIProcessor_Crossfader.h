#pragma once

#include "MMIDIProcessor.h"

/** MMIDIProcessor_Crossfader ("Crossfader"): turns one MIDI controller into the gain of slot "Slot" of "Total"
    in a triangular crossfade, written per sample into the control buffer; the MIDI stays as it is. */
class MMIDIProcessor_Crossfader : public MMIDIProcessor
{
public:
    enum Parameter { slot, total, controller, smooth };

    MMIDIProcessor_Crossfader();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void setSampleRate (double newSampleRate) override;

private:
    void markControllerValues (const juce::MidiBuffer& midi, int numSamples);
    double gainAt (double p) const noexcept;

    double currentValue = 0;
    float smoothedValue = 0;
    float smoothingCoefficient = 1;
    float sampleRateCopy = 44100;
    juce::AudioBuffer<float> ccBuffer;  // controller value per sample of the block; -1 where none arrived
};

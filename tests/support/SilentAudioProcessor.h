#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor that does nothing: one program, no editor, no MIDI, no state. Tests and benchmarks derive from
    it when they need a juce::AudioProcessor only to hold parameters; with juce::AudioPluginInstance as Base it
    is the start of a fake plug-in. */
template <typename Base>
struct SilentProcessorOn : public Base
{
    const juce::String getName() const override   { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override   { return 0; }
    bool acceptsMidi() const override   { return false; }
    bool producesMidi() const override   { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    bool hasEditor() const override   { return false; }
    int getNumPrograms() override   { return 1; }
    int getCurrentProgram() override   { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override   { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

using SilentAudioProcessor = SilentProcessorOn<juce::AudioProcessor>;

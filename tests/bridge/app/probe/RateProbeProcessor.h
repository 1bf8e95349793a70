// RateProbeProcessor: a test plug-in that shows in its output the sample rate it was prepared with.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Every output sample is the prepared sample rate / rateScale, whatever the input; so a host that hears it
    (through any low-pass of gain 1) learns the rate the plug-in ran at. It has programCount programs, one
    parameter "Level" that it sets itself to velocity / 127 after every note-on, and a state of the parameter
    value and the current program. */
class RateProbeProcessor : public juce::AudioProcessor,
                           private juce::AsyncUpdater
{
public:
    static constexpr double rateScale = 1.0e6;
    static constexpr int programCount = 2000;

    RateProbeProcessor();

    const juce::String getName() const override   { return "Rate Probe"; }
    void prepareToPlay (double sampleRate, int) override   { preparedRate = sampleRate; }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override   { return 0; }
    bool acceptsMidi() const override   { return true; }
    bool producesMidi() const override  { return false; }
    bool hasEditor() const override     { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }

    int getNumPrograms() override   { return programCount; }
    int getCurrentProgram() override   { return program; }
    void setCurrentProgram (int index) override   { program = juce::jlimit (0, programCount - 1, index); }
    const juce::String getProgramName (int index) override   { return "Program " + juce::String (index); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;

private:
    /** A host hears of a change that a VST3 makes on its message thread (not one from the audio thread). */
    void handleAsyncUpdate() override   { level->setValueNotifyingHost (pendingLevel.load()); }

    juce::AudioParameterFloat* level;
    std::atomic<float> pendingLevel { 0.0f };
    double preparedRate = 0;
    int program = 0;
};

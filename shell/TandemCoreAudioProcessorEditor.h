#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TandemCoreAudioProcessor;

/** The shell's window: until the engine's editor image is shown here, it tells the user what the shell is
    doing, or why it cannot start the engine. */
class TandemCoreAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    explicit TandemCoreAudioProcessorEditor (TandemCoreAudioProcessor&);
    ~TandemCoreAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override   { repaint(); }

    TandemCoreAudioProcessor& processor;
};

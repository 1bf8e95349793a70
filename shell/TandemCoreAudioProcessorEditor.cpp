#include "TandemCoreAudioProcessorEditor.h"
#include "TandemCoreAudioProcessor.h"

TandemCoreAudioProcessorEditor::TandemCoreAudioProcessorEditor (TandemCoreAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    processor.editorOpened (true);
    setSize (800, 400);
    startTimer (500);
}

TandemCoreAudioProcessorEditor::~TandemCoreAudioProcessorEditor()
{
    processor.editorOpened (false);
}

void TandemCoreAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (15.0f);

    auto text = processor.getStatusText();
    if (text.isEmpty())
        text = processor.isEngineReady() ? "Mirvo TQ" : "Loading...";

    g.drawFittedText (text, getLocalBounds().reduced (20), juce::Justification::centred, 12);
}

#include "MValueLabel.h"

MValueLabel::MValueLabel()
{
    // A display only: clicks go to the knob or panel underneath.
    setInterceptsMouseClicks (false, false);
}

void MValueLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void MValueLabel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (frameColour);
    g.drawRect (getLocalBounds(), frameThickness);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

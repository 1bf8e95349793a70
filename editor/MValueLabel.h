#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small framed box the editor shows the value of the knob under the mouse in. */
class MValueLabel : public juce::Component
{
public:
    MValueLabel();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept   { return text; }

    void paint (juce::Graphics&) override;

    juce::String text;
    juce::Colour backgroundColour, frameColour, textColour;
    juce::Font font;
    int frameThickness = 1;
};

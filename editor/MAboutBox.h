#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The About box: the skin's picture with one line of version text, shown over the editor until clicked. */
class MAboutBox : public juce::Component
{
public:
    /** Sized to the picture; the editor sets the text, its colour and font. */
    MAboutBox (const juce::Image& picture, juce::Rectangle<int> textRectangle);

    void paint (juce::Graphics&) override;
    /** Hides the box; the editor shows it again on the next "About". */
    void mouseUp (const juce::MouseEvent&) override;

    juce::String text;
    juce::Colour textColour { juce::Colours::black };
    juce::Font font;
    juce::Image picture;
    juce::Rectangle<int> textRectangle;
};

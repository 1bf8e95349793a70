/*
 * Draws a picture with one centred line of text over it and hides itself on a click.
 */
#include "MAboutBox.h"

MAboutBox::MAboutBox (const juce::Image& pictureToShow, juce::Rectangle<int> rectangleForText)
    : picture (pictureToShow), textRectangle (rectangleForText)
{
    setSize (picture.getWidth(), picture.getHeight());
}

void MAboutBox::paint (juce::Graphics& g)
{
    g.drawImageAt (picture, 0, 0);
    g.setFont (font);
    g.setColour (textColour);
    // The last argument shortens text too wide for the rectangle with an ellipsis.
    g.drawText (text, textRectangle, juce::Justification (juce::Justification::centred), true);
}

void MAboutBox::mouseUp (const juce::MouseEvent&)
{
    setVisible (false);
}

#include "MUninstallerLook.h"

#include "MLogoPainter.h"

const juce::Image& MUninstallerLook::logo()
{
    static const juce::Image image = MLogoPainter::paint();
    return image;
}

void MUninstallerLook::paintPanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area.toFloat(), 6.0f);
    g.setColour (colour.brighter (0.25f));
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 6.0f, 1.0f);
}

void MUninstallerLook::paintLogo (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.drawImage (logo(), area.toFloat(), juce::RectanglePlacement::centred);
}

void MUninstallerLook::styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, buttonColour);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
}

void MUninstallerLook::styleTextEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (true, true);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (false);
    editor.setPopupMenuEnabled (false);
}

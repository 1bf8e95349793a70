/*
 * Draws and styles what the uninstaller's pages have in common, so that they look alike without
 * sharing a base class. A page calls paintPage from its own paint and the other helpers while it
 * builds its controls. The functions hold no state apart from the logo image, which is painted at
 * the first call of logo and reused by later repaints.
 */
#include "MUninstallerLook.h"

#include "engine/datafiles/resources/MLogoPainter.h"

const juce::Image& MUninstallerLook::logo()
{
    static const juce::Image image = MLogoPainter::paint();
    return image;
}

void MUninstallerLook::paintPage (juce::Graphics& g, std::initializer_list<juce::Rectangle<int>> panels,
                                  juce::Rectangle<int> logoArea)
{
    g.fillAll (background);
    auto colour = juce::Colour (0xff2c2c2c);
    for (auto area : panels)
    {
        // The colour carries over to the next panel, 1 / 1.2 as bright: a channel of 44 becomes
        // about 36, so nested panels stay distinguishable.
        g.setColour (colour);
        g.fillRoundedRectangle (area.toFloat(), 6.0f);
        g.setColour (colour.brighter (0.25f));
        // Half a pixel inwards, the one-pixel outline falls on whole pixels and stays within the
        // filled area.
        g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 6.0f, 1.0f);
        colour = colour.darker (0.2f);
    }
    g.drawImage (logo(), logoArea.toFloat(), juce::RectanglePlacement::centred);
}

void MUninstallerLook::name (juce::Component& component, const char* text)
{
    component.setName (text);
    component.setComponentID (text);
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

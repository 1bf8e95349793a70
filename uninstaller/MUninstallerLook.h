#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What both pages of the uninstaller share: the dark background with panels and the product logo. */
namespace MUninstallerLook
{
    const juce::Colour background { 0xff3b3b3b };
    const juce::Colour buttonColour { 0xffebebeb };

    /** The project's logo (drawn by our own code), painted once. */
    const juce::Image& logo();

    /** A page: the background, dark panels (outermost first) and the logo fitted into logoArea. */
    void paintPage (juce::Graphics& g, std::initializer_list<juce::Rectangle<int>> panels, juce::Rectangle<int> logoArea);

    /** Gives a control its name, also as component ID (how tests and accessibility find it). */
    void name (juce::Component& component, const char* text);

    /** A light button with dark text, as both pages use. */
    void styleButton (juce::TextButton& button);

    /** The caret-less, menu-less multi-line editor both pages show their text in. */
    void styleTextEditor (juce::TextEditor& editor);
}

// LookAndFeelEx: the bridge program's look, which gives its pop-up menus the font the engine asked for.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LookAndFeelEx : public juce::LookAndFeel_V4
{
public:
    /** A framework font description ("family; size style"); empty keeps the default font. */
    void setMenuFont (const juce::String& description);

    juce::Font getPopupMenuFont() override   { return popupMenuFont; }

private:
    juce::Font popupMenuFont;
};

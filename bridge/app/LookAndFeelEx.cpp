/*
 * Sets the pop-up menu font from a description; a blank one changes nothing.
 */
#include "LookAndFeelEx.h"

void LookAndFeelEx::setMenuFont (const juce::String& description)
{
    if (description.trim().isNotEmpty())
        popupMenuFont = juce::Font::fromString (description);
}

#pragma once

#include <juce_core/juce_core.h>

/** The desktop menu entry (an XDG .desktop file) that starts the standalone synthesizer, written into the
    product's menu folder, the one its uninstaller removes. */
namespace MDesktopEntry
{
    /** The entry's text; the program's path is quoted for the Exec key's rules. Empty for a path that holds
        a line break (no key can carry it). */
    juce::String text (const juce::String& productName, const juce::String& program);

    /** Writes "<product>.desktop" into the product's menu folder (made when missing); false on failure. */
    bool write (const juce::String& productName, const juce::String& program);
}

#pragma once

#include <juce_core/juce_core.h>

/** Text for the uninstaller's text boxes, which lay out one long word in time growing with its length
    squared: a list line of a few hundred thousand characters would keep the window from ever drawing. Each
    line longer than maxLineLength is shown by its start and its end around a note of what was left out; the
    text the run works on is never changed. */
namespace MShownText
{
    constexpr int maxLineLength = 300;

    juce::String shortenLongLines (const juce::String& text);
}

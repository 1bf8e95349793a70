#pragma once

#include <juce_core/juce_core.h>

/** The text of the first plug-in list file of a data folder, made from the compiled-in default list. */
namespace MDefaultListText
{
    /** The default list text of the 64-bit or 32-bit engine, as compiled in. */
    juce::String getDefaultListText (bool for32BitEngine);

    /** The list text with every "{ENGINEPATH}" (any letter case) replaced by the data folder, escaped for
        XML so that a folder name with "&", "<" or quotes keeps the document readable. */
    juce::String expandEnginePath (const juce::String& listText, const juce::String& dataFolder);

    juce::String escapeForXml (const juce::String& text);
}

#pragma once

#include <juce_core/juce_core.h>

/** What an install leaves for the product's uninstaller: the list file (line 0 the product's folder that goes
    whole, then every other file installed), its size file, and the product's registry values. */
namespace MInstallRecord
{
    /** Writes all three for productName in dataFolder, replacing what an earlier install wrote: values
        holds the installer's values to set (names from MUninstallPlaces::productValueNames); the others of
        those names are deleted. A list the uninstaller would refuse is not written. Empty when done, else
        what went wrong. */
    juce::String write (const juce::String& dataFolder, const juce::String& productName,
                        const juce::StringArray& lines, const juce::StringPairArray& values);
}

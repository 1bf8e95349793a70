#pragma once

#include <juce_core/juce_core.h>

/** Stand-in for values under HKEY_CURRENT_USER\Software\...: a key/value file shared by all processes.

    Keys are written as in the registry, e.g. "Software\\Mirvo\\Mirvo Engine" with the value name
    "Data Path". The file is $MIRVO_REGISTRY_FILE, else $XDG_CONFIG_HOME/Mirvo/registry.xml
    (~/.config when unset). Every read re-reads the file, since other processes write it; writes go through
    a temporary file and a rename under an inter-process lock. A missing, damaged or refused file (a FIFO,
    a link, too large, not UTF-8: see MXmlReader) reads as absent values.
*/
namespace MRegistry
{
    juce::File getFile();

    bool valueExists (const juce::String& keyPath, const juce::String& valueName);
    juce::String getString (const juce::String& keyPath, const juce::String& valueName,
                            const juce::String& defaultValue = {});
    int getInt (const juce::String& keyPath, const juce::String& valueName, int defaultValue = 0);

    bool setString (const juce::String& keyPath, const juce::String& valueName, const juce::String& value);
    bool setInt (const juce::String& keyPath, const juce::String& valueName, int value);
    bool deleteValue (const juce::String& keyPath, const juce::String& valueName);
    /** Removes the key with every value and sub-key below it. */
    bool deleteKey (const juce::String& keyPath);
}

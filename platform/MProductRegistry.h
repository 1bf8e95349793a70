#pragma once

#include "MRegistry.h"

/** The product's registry values (HKEY_CURRENT_USER\Software\Mirvo\<key>\<name>), named once for the shell,
    the engine and the install tool. */
namespace MProductRegistry
{
    constexpr const char* root = "Software\\Mirvo\\";

    /** Key and value of the data folder the install step registers and every program reads. */
    constexpr const char* engineKey = "Mirvo Engine";
    constexpr const char* dataPathValue = "Data Path";

    inline juce::String keyPath (const juce::String& key)   { return root + key; }

    inline juce::String getValue (const juce::String& key, const juce::String& name, const juce::String& defaultValue = {})
    {
        return MRegistry::getString (keyPath (key), name, defaultValue);
    }

    inline void setValue (const juce::String& key, const juce::String& name, const juce::String& value)
    {
        MRegistry::setString (keyPath (key), name, value);
    }

    /** Writes an empty text, then deletes the value. */
    inline void removeValue (const juce::String& key, const juce::String& name)
    {
        MRegistry::setString (keyPath (key), name, {});
        MRegistry::deleteValue (keyPath (key), name);
    }
}

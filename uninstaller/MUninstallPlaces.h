#pragma once

#include <juce_core/juce_core.h>

/** The names and places the uninstaller works on: the product name its own file carries, the registry values
    the installer wrote, the list and size files, and the product's Start-menu folder (on Linux the user's
    applications folder). */
namespace MUninstallPlaces
{
    /** Registry key of the shared data folder and its value name. */
    extern const char* const engineKey;
    extern const char* const dataPathValue;

    /** The installer's per-product values, in the order they are deleted (the key's default value follows). */
    const juce::StringArray& productValueNames();

    /** The registry key of that name under the maker's key (a product's values live under its name). */
    juce::String registryKey (const juce::String& keyName);

    /** "Mirvo TQ Uninstaller.exe" and "Mirvo TQ uninstaller" both give "Mirvo TQ". */
    juce::String productNameFromFileName (const juce::String& fileName);

    /** The running program's own file, from /proc/self/exe; empty when it has been deleted meanwhile. */
    juce::String ownExecutablePath();

    /** "Data Path" of "Mirvo Engine" as stored (empty when absent). */
    juce::String readRawDataPath();
    juce::String withSeparator (const juce::String& path);

    juce::String listFile (const juce::String& dataPath, const juce::String& productName);
    juce::String sizeFile (const juce::String& dataPath, const juce::String& productName);

    /** $XDG_DATA_HOME/applications/Mirvo/<product> (~/.local/share when unset); empty for a product name that
        is no plain folder name. */
    juce::String startMenuFolder (const juce::String& productName);
}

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

    /** A name that is one folder name: not empty, no separator, not "." or "..". */
    bool isPlainName (const juce::String& name);

    /** The folders of the data folder that every product's installer fills with the programs they share. */
    const juce::StringArray& sharedInstallFolders();

    /** The folders of the data folder that this system adds and that are no product: the shared ones and
        "Extras" (the bridge's saved data). */
    const juce::StringArray& sharedFolders();

    /** The plug-in folders the install step uses: ~/.vst3 (VST3 bundles) and ~/.vst (VST2 libraries). */
    juce::String vst3Folder();
    juce::String vst2Folder();

    /** The product's own entries in those folders, the plug-in shell as the install step names it:
        "<product> 64.vst3" in the VST3 folder and "<product> 64.so" in the VST2 folder; empty without HOME or
        for a product name that is no plain folder name. */
    juce::StringArray pluginEntries (const juce::String& productName);

    /** Everything of the product's outside the data folder that a listed file may be or lie in: the plug-in
        entries and the menu folder. */
    juce::StringArray outsideEntries (const juce::String& productName);

    /** The folder of the product's folder that holds its engine programs and nothing of the user's; the
        install names it first in the list, and it goes whole. */
    extern const char* const programsFolder;

    /** The product's folder for the 32-bit VST2 shell. */
    extern const char* const vst2ThirtyTwoFolder;

    /** The programs the install puts into the product's folder, beside the user's files: the standalone
        synthesizer in both widths, the uninstaller and the 32-bit VST2 shell in its folder. */
    juce::StringArray productProgramNames (const juce::String& productName);
}

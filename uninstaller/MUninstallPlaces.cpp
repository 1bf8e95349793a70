/*
 * Derives the paths and registry key names the uninstaller works on from the product name, the
 * environment and the registry. Nothing is created or deleted here. Where HOME or a usable product
 * name is lacking, the plug-in and menu functions answer with an empty string or array, which a
 * caller must not take for a path. outsideEntries() gathers those places for the path guard, and
 * the worker removes the menu folder by the same startMenuFolder().
 */
#include "MUninstallPlaces.h"

#include "platform/MRegistry.h"

#include <climits>
#include <unistd.h>

namespace
{
    const juce::String registryRoot ("Software\\Mirvo\\");

    // A relative value counts as unset, since a path built on it would depend on the folder the
    // program was started from.
    juce::String absoluteEnv (const char* name)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        return value.startsWithChar ('/') ? value : juce::String();
    }
}

const char* const MUninstallPlaces::engineKey = "Mirvo Engine";
const char* const MUninstallPlaces::dataPathValue = "Data Path";
const char* const MUninstallPlaces::programsFolder = "Process/App";
const char* const MUninstallPlaces::vst2ThirtyTwoFolder = "VST2 32";

const juce::StringArray& MUninstallPlaces::productValueNames()
{
    static const juce::StringArray names {
        "addToStartMenu", "InstallAPP_32", "InstallAPP_64", "InstallAU", "InstallFX", "InstallMultiOut",
        "InstallVST2_32", "InstallVST2_64", "InstallVST3_32", "InstallVST3_64", "PluginsFolder_APP_32",
        "PluginsFolder_APP_64", "PluginsFolder_AU", "PluginsFolder_VST2_32", "PluginsFolder_VST2_64",
        "PluginsFolder_VST3_32", "PluginsFolder_VST3_64", "User Path" };
    return names;
}

juce::String MUninstallPlaces::registryKey (const juce::String& keyName)
{
    return registryRoot + keyName;
}

juce::String MUninstallPlaces::productNameFromFileName (const juce::String& fileName)
{
    // Linux programs carry no extension, and a product name may hold a dot ("Mirvo 2.0 Uninstaller"):
    // only a last dot part without spaces is an extension.
    auto name = fileName;
    const auto dot = name.lastIndexOfChar ('.');
    // "Mirvo TQ Uninstaller.exe" loses ".exe". In "Mirvo 2.0 Uninstaller" the last dot part is ".0
    // Uninstaller", which holds a space, so the name stays whole and gives "Mirvo 2.0". A dot in
    // first place starts a hidden name and is no extension.
    if (dot > 0 && ! name.substring (dot).containsChar (' '))
        name = name.substring (0, dot);
    return name.replace (" Uninstaller", "", true);
}

juce::String MUninstallPlaces::ownExecutablePath()
{
    char buffer[PATH_MAX + 1];
    // readlink adds no terminating zero, so the string is made from the returned length.
    const auto length = ::readlink ("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0)
        return {};
    const auto path = juce::String::fromUTF8 (buffer, (int) length);
    // The kernel marks a file removed while running; a new file at that name is not ours.
    return path.endsWith (" (deleted)") ? juce::String() : path;
}

juce::String MUninstallPlaces::readRawDataPath()
{
    return MRegistry::getString (registryKey (engineKey), dataPathValue);
}

// An empty path becomes "/", the root folder, so vst3Folder() and vst2Folder() test HOME before
// they call this.
juce::String MUninstallPlaces::withSeparator (const juce::String& path)
{
    return path.endsWithChar ('/') ? path : path + "/";
}

// dataPath must already end with a separator: "/data" would give "/dataMirvo TQ files.txt".
juce::String MUninstallPlaces::listFile (const juce::String& dataPath, const juce::String& productName)
{
    return dataPath + productName + " files.txt";
}

juce::String MUninstallPlaces::sizeFile (const juce::String& dataPath, const juce::String& productName)
{
    return dataPath + productName + " files.dat";
}

// startMenuFolder() relies on this: with ".." it would name the whole applications folder, and
// with an empty name the menu folder of all Mirvo products, and the worker removes that folder as
// a tree.
bool MUninstallPlaces::isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/');
}

const juce::StringArray& MUninstallPlaces::sharedInstallFolders()
{
    static const juce::StringArray names { "Shared", "Bridge" };
    return names;
}

// MStartCheck::isLastProduct() takes these names out before it counts. A shared folder absent from
// this list would pass for another product, and the shared files would never go.
const juce::StringArray& MUninstallPlaces::sharedFolders()
{
    static const juce::StringArray names { "Shared", "Bridge", "Extras" };
    return names;
}

juce::String MUninstallPlaces::vst3Folder()
{
    const auto home = absoluteEnv ("HOME");
    return home.isEmpty() ? juce::String() : withSeparator (home) + ".vst3";
}

juce::String MUninstallPlaces::vst2Folder()
{
    const auto home = absoluteEnv ("HOME");
    return home.isEmpty() ? juce::String() : withSeparator (home) + ".vst";
}

juce::StringArray MUninstallPlaces::pluginEntries (const juce::String& productName)
{
    // Both plug-in folders depend on HOME alone, so testing one covers the other.
    if (! isPlainName (productName) || vst3Folder().isEmpty())
        return {};
    // The 64-bit and the 32-bit shells.
    juce::StringArray entries;
    for (auto* bits : { " 64", " 32" })
    {
        entries.add (vst3Folder() + "/" + productName + bits + ".vst3");
        entries.add (vst2Folder() + "/" + productName + bits + ".so");
    }
    return entries;
}

juce::StringArray MUninstallPlaces::outsideEntries (const juce::String& productName)
{
    auto entries = pluginEntries (productName);
    entries.add (startMenuFolder (productName));
    // startMenuFolder() may have added an empty string, which is no place a file can lie in.
    entries.removeEmptyStrings();
    return entries;
}

juce::StringArray MUninstallPlaces::productProgramNames (const juce::String& productName)
{
    // The 32-bit VST2 shell lives in a folder of its own, where no 64-bit host's scan meets it.
    return { productName + " 64", productName + " 32", productName + " Uninstaller",
             juce::String (vst2ThirtyTwoFolder) + "/" + productName + " 32.so" };
}

juce::String MUninstallPlaces::startMenuFolder (const juce::String& productName)
{
    if (! isPlainName (productName))
        return {};

    auto dataHome = absoluteEnv ("XDG_DATA_HOME");
    if (dataHome.isEmpty())
    {
        const auto home = absoluteEnv ("HOME");
        if (home.isEmpty())
            return {};
        dataHome = home + "/.local/share";
    }
    // With HOME "/home/u" and no XDG_DATA_HOME, "Mirvo TQ" gives
    // "/home/u/.local/share/applications/Mirvo/Mirvo TQ".
    return withSeparator (dataHome) + "applications/Mirvo/" + productName;
}

/*
 * Turns a description into a PipedPluginInstance. The bitness suffix picks the bridge and is cut
 * off to get the plug-in's own path, which the file checks and the launch use. The settings given
 * to the constructor are handed on unchanged to each instance.
 */
#include "PipedPluginFormat.h"
#include "PipedPluginInstance.h"

PipedPluginFormat::PipedPluginFormat (const juce::String& n, const juce::String& font, const juce::String& data,
                                      bool follow, bool restart, juce::AudioProcessor* target)
    : name (n), menuFontText (font), dataFolder (data), followEngineWindow (follow), autoRestart (restart),
      notifyTarget (target)
{
}

juce::String PipedPluginFormat::pluginPathOf (const juce::String& fileOrIdentifier)
{
    // For instance "/p/Echo.so.64bits" gives "/p/Echo.so".
    return fileOrIdentifier.replace (".32bits", "", true).replace (".64bits", "", true);
}

bool PipedPluginFormat::isFor32Bits (const juce::String& fileOrIdentifier)
{
    return fileOrIdentifier.contains (".32bits");
}

bool PipedPluginFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    return fileOrIdentifier.contains (".32bits") || fileOrIdentifier.contains (".64bits");
}

bool PipedPluginFormat::pluginNeedsRescanning (const juce::PluginDescription& d)
{
    // Any difference counts, so a file replaced by an older one is rescanned too.
    return juce::File (pluginPathOf (d.fileOrIdentifier)).getLastModificationTime() != d.lastFileModTime;
}

bool PipedPluginFormat::doesPluginStillExist (const juce::PluginDescription& d)
{
    return juce::File (pluginPathOf (d.fileOrIdentifier)).exists();
}

void PipedPluginFormat::createPluginInstance (const juce::PluginDescription& d, double sampleRate, int,
                                              PluginCreationCallback callback)
{
    PipedPluginInstance::LaunchInputs inputs;
    inputs.pluginPath = pluginPathOf (d.fileOrIdentifier);
    inputs.uid = d.uniqueId;
    inputs.menuFontText = menuFontText;
    inputs.dataFolder = dataFolder;
    inputs.followEngineWindow = followEngineWindow;
    inputs.is32Bits = isFor32Bits (d.fileOrIdentifier);
    inputs.autoRestart = autoRestart;

    // The constructor launches the bridge, so this returns after the handshake or its failure. A
    // failed launch still delivers an instance, with an empty error text.
    callback (std::make_unique<PipedPluginInstance> (sampleRate, inputs, notifyTarget), {});
}

#pragma once

// PipedPluginFormat: a plug-in format whose instances run each plug-in in a bridge program of its own
// (MirvoEngineBridge64) and reach it over the bridge link.
#include <juce_audio_processors/juce_audio_processors.h>

/** A description belongs to this format when its file or identifier carries ".32bits" or ".64bits", which
    also picks the 32-bit or the 64-bit bridge. Nothing scans for this format: descriptions are made by its
    users. Instances are created synchronously, on the calling thread (the framework calls from the
    message thread, or posts the creation to it). */
class PipedPluginFormat : public juce::AudioPluginFormat
{
public:
    /** dataFolder ends with a separator: the bridge programs are in its "Bridge" folder. notifyTarget (not
        owned, may be null) receives the bridged plug-ins' parameter changes on the message thread. */
    PipedPluginFormat (const juce::String& name, const juce::String& menuFontText, const juce::String& dataFolder,
                       bool followEngineWindow, bool autoRestart, juce::AudioProcessor* notifyTarget);

    juce::String getName() const override   { return name; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String&) override   { return {}; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override;
    bool doesPluginStillExist (const juce::PluginDescription&) override;
    bool canScanForPlugins() const override   { return false; }
    bool isTrivialToScan() const override     { return false; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override   { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override   { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override   { return false; }

    /** The plug-in's own path: the description's file or identifier without either suffix (any case). */
    static juce::String pluginPathOf (const juce::String& fileOrIdentifier);
    /** True for the 32-bit bridge: ".32bits" in exact case. */
    static bool isFor32Bits (const juce::String& fileOrIdentifier);

protected:
    void createPluginInstance (const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                               PluginCreationCallback) override;

private:
    const juce::String name, menuFontText, dataFolder;
    const bool followEngineWindow, autoRestart;
    juce::AudioProcessor* const notifyTarget;
};

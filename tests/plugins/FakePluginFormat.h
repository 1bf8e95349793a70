// FakePluginFormat: a plug-in format whose folder search and scan the test decides.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

/** Its folder search gives `entries` whatever the folders; scanning an entry calls `onScan` (on the scanning
    thread) and finds one type named after the file when the entry is in `plugins`. */
class FakePluginFormat : public juce::AudioPluginFormat
{
public:
    juce::StringArray entries, plugins;
    std::function<void (const juce::String& entry)> onScan;
    std::atomic<int> scans { 0 };
    juce::String name { "VST" };
    juce::FileSearchPath defaultFolders { "/fake/vst" };

    juce::String getName() const override { return name; }

    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& entry) override
    {
        ++scans;

        if (onScan)
            onScan (entry);

        if (! plugins.contains (entry))
            return;

        auto* d = results.add (new juce::PluginDescription());
        d->name = d->descriptiveName = juce::File::createFileWithoutCheckingPath (entry).getFileNameWithoutExtension();
        d->pluginFormatName = name;
        d->fileOrIdentifier = entry;
        d->uniqueId = d->deprecatedUid = (int) (entry.hashCode() & 0x7fffffff);
    }

    bool fileMightContainThisPluginType (const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& entry) override { return entry; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription& d) override { return plugins.contains (d.fileOrIdentifier); }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }

    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return entries; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return defaultFolders; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

private:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        callback (nullptr, "The fake format makes no plug-ins.");
    }
};

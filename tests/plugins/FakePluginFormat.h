// FakePluginFormat: a plug-in format whose folder search and scan the test decides.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "tests/support/SilentAudioProcessor.h"

#include <functional>

/** A plug-in that does nothing, with an editor of 300 x 200 when asked; each tells `log` when it is deleted. */
class FakePluginInstance : public SilentProcessorOn<juce::AudioPluginInstance>
{
public:
    FakePluginInstance (juce::StringArray& l, bool withEditor) : log (l), editor (withEditor) {}
    ~FakePluginInstance() override { log.add ("instance"); }

    struct Editor : juce::AudioProcessorEditor
    {
        Editor (FakePluginInstance& p) : juce::AudioProcessorEditor (p), log (p.log) { setSize (300, 200); }
        ~Editor() override { log.add ("editor"); }
        juce::StringArray& log;
    };

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Fake"; }
    juce::AudioProcessorEditor* createEditor() override { return editor ? new Editor (*this) : nullptr; }
    bool hasEditor() const override { return editor; }

    juce::StringArray& log;
    const bool editor;
};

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
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> makeInstance;   // none: no plug-in loads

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
        if (auto instance = makeInstance ? makeInstance() : nullptr)
            callback (std::move (instance), {});
        else
            callback (nullptr, "The fake format makes no plug-ins.");
    }
};

#pragma once

#include "plugins/list/MScanPaths.h"
#include "plugins/list/PluginDescription.h"

/** Finds the plug-in types in the entries of a scan request: each entry goes to the formats in order until
    one finds something; an entry that no format found anything in and that is a folder is replaced by its
    direct children, handled the same way. Only regular files and folders are probed, and each real folder
    is walked once. */
class MPluginProbe
{
public:
    explicit MPluginProbe (juce::AudioPluginFormatManager& formats);

    void scan (const juce::StringArray& entries, juce::OwnedArray<mirvo::PluginDescription>& found);

private:
    void scanEntry (const juce::String& entry, juce::OwnedArray<mirvo::PluginDescription>& found);
    bool scanWithFormat (juce::AudioPluginFormat& format, const juce::String& entry,
                         juce::OwnedArray<mirvo::PluginDescription>& found);

    juce::AudioPluginFormatManager& formats;
    MScanPaths paths;
};

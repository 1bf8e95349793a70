#include "MPluginProbe.h"
#include "MVst2Description.h"

MPluginProbe::MPluginProbe (juce::AudioPluginFormatManager& f) : formats (f) {}

void MPluginProbe::scan (const juce::StringArray& entries, juce::OwnedArray<mirvo::PluginDescription>& found)
{
    for (auto& entry : entries)
        if (entry.isNotEmpty())
            scanEntry (entry, found);
}

void MPluginProbe::scanEntry (const juce::String& entry, juce::OwnedArray<mirvo::PluginDescription>& found)
{
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (entry) && scanWithFormat (*format, entry, found))
            return;

    if (! juce::File::isAbsolutePath (entry))
        return;

    const juce::File folder (entry);

    if (folder.isDirectory())
    {
        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
        children.sort();

        for (auto& child : children)
            scanEntry (child.getFullPathName(), found);
    }
}

bool MPluginProbe::scanWithFormat (juce::AudioPluginFormat& format, const juce::String& entry,
                                   juce::OwnedArray<mirvo::PluginDescription>& found)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, entry);

    for (auto* type : types)
    {
        if (type->pluginFormatName == juce::VSTPluginFormat::getFormatName())
        {
            juce::String error;

            if (auto instance = format.createInstanceFromDescription (*type, 44100.0, 512, error))
            {
                found.add (new mirvo::PluginDescription (describeVst2Instance (*instance, *type)));
                continue;
            }
        }

        found.add (new mirvo::PluginDescription (mirvo::PluginDescription::fromJuce (*type)));
    }

    return ! types.isEmpty();
}

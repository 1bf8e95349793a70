/*
 * Turns the entries of a scan request into descriptions by recursion. scanEntry() offers an entry
 * to the formats through scanWithFormat() and, when none of them adds anything, goes down into it
 * as a folder. Results are appended to the caller's array, and paths is shared by the whole walk.
 */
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
    // An entry that isn't an absolute path skips this test; the formats may still take it as an
    // identifier.
    if (juce::File::isAbsolutePath (entry) && MScanPaths::isSpecialFile (entry))
        return;

    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (entry) && scanWithFormat (*format, entry, found))
            return;

    if (! juce::File::isAbsolutePath (entry))
        return;

    const juce::File folder (entry);

    if (paths.enterFolder (folder))
    {
        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
        // Sorting keeps the order of results independent of how the file system lists the folder.
        children.sort();

        for (auto& child : children)
            scanEntry (child.getFullPathName(), found);
    }
}

bool MPluginProbe::scanWithFormat (juce::AudioPluginFormat& format, const juce::String& entry,
                                   juce::OwnedArray<mirvo::PluginDescription>& found)
{
    // The array may already hold earlier results, so success means growth, not a non-empty array.
    const auto before = found.size();

    if (auto* vst2 = dynamic_cast<juce::VSTPluginFormat*> (&format))
    {
        findVst2Types (*vst2, entry, found);
    }
    else
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, entry);

        for (auto* type : types)
            found.add (new mirvo::PluginDescription (mirvo::PluginDescription::fromJuce (*type)));
    }

    return found.size() > before;
}

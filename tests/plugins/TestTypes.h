#pragma once

#include "plugins/list/MKnownPluginList.h"
#include "plugins/list/PluginDescription.h"

// Descriptions for the tests: only the fields that identify a type.
inline mirvo::PluginDescription makeType (const juce::String& name, const juce::String& file, int uid = 1,
                                          const juce::String& format = "VST")
{
    mirvo::PluginDescription d;
    d.name = d.descriptiveName = name;
    d.fileOrIdentifier = file;
    d.uid = uid;
    d.pluginFormatName = format;
    return d;
}

inline mirvo::PluginDescription makeType (const juce::String& name, int uid = 1)
{
    return makeType (name, "/plugins/" + name + ".so", uid);
}

// The names of a list's types, in list order.
inline juce::StringArray namesOf (const MKnownPluginList& list)
{
    juce::StringArray names;

    for (auto& d : list.getTypes())
        names.add (d.name);

    return names;
}

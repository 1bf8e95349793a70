#pragma once

#include "PluginDescription.h"

/** What a "KNOWNPLUGINS" element holds, in document order: the types of its "PLUGIN" children and the ids of
    its "BLACKLISTED" children. The one reader of that element, for loading the list and for comparing the
    list with what the list file holds. */
struct MKnownPluginsContent
{
    juce::Array<mirvo::PluginDescription> types;
    juce::StringArray blacklist;
    bool valid = false;   // the element was a "KNOWNPLUGINS"; null or any other element gives nothing

    static MKnownPluginsContent read (const juce::XmlElement* knownPlugins);

    /** The "KNOWNPLUGINS" element: the types, then the blacklist. */
    std::unique_ptr<juce::XmlElement> createXml() const;
};

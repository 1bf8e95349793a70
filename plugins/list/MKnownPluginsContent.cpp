/*
 * Converts between a "KNOWNPLUGINS" element and plain lists of types and blacklisted ids, with
 * read and createXml as the two directions.
 */
#include "MKnownPluginsContent.h"

MKnownPluginsContent MKnownPluginsContent::read (const juce::XmlElement* xml)
{
    MKnownPluginsContent content;

    if (xml == nullptr || ! xml->hasTagName ("KNOWNPLUGINS"))
        return content;

    // Set before the children are read, so an element without any is valid and empty, unlike a
    // wrong one. Children that are neither kind are skipped.
    content.valid = true;

    for (auto* child : xml->getChildIterator())
    {
        mirvo::PluginDescription d;

        if (child->hasTagName ("BLACKLISTED"))
            content.blacklist.add (child->getStringAttribute ("id"));
        else if (d.loadFromXml (*child))
            content.types.add (d);
    }

    return content;
}

std::unique_ptr<juce::XmlElement> MKnownPluginsContent::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");

    for (auto& t : types)
        e->addChildElement (t.createXml().release());

    for (auto& b : blacklist)
        e->createNewChildElement ("BLACKLISTED")->setAttribute ("id", b);

    return e;
}

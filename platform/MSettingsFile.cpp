#include "MSettingsFile.h"
#include "MLogFile.h"
#include <cstdio>

namespace
{
    const juce::Identifier propertiesTag ("PROPERTIES"), propertyTag ("VALUE"), propertyNameAttr ("name"), valAttr ("val");

    /** A value's text as JUCE's PropertiesFile keeps it: its child element in one line, else "val". */
    juce::String valueText (const juce::XmlElement& value)
    {
        if (auto* child = value.getFirstChildElement())
            return child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        return value.getStringAttribute (valAttr);
    }

    /** A folder or a dangling link in a refused file's place holds nothing anyone could read: it is left
        to the owner's handling of a path it cannot create. */
    bool isDamaged (const juce::File& refusedFile)
    {
        return refusedFile.existsAsFile();
    }

    /** Renames a refused file to "<name>.damaged" (replacing an older one), keeping it for the user. */
    bool moveAside (const juce::File& file)
    {
        // rename() moves a link or FIFO itself, never what it points at.
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
        aside.deleteFile();
        if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
            return false;
        // The user's file is not gone: the log says where it went.
        MLogFile::write (file.getFullPathName() + " moved aside to " + aside.getFileName().quoted() + "; a new one is started");
        return true;
    }
}

MXmlReader::Result MSettingsFile::readDocument (const juce::File& file, size_t maxBytes)
{
    return MXmlReader::readFile (file, { maxBytes }, propertiesTag.toString());
}

/** Why the stored file is refused (reported), or empty when it is fine, missing or holds nothing to keep. */
static juce::String refusalOf (const juce::File& file, size_t maxBytes)
{
    const auto checked = MSettingsFile::readDocument (file, maxBytes);
    if (checked.wasOk() || checked.missing || ! isDamaged (file))
        return {};
    MFileReader::report (checked.problem);
    return checked.problem;
}

juce::File MSettingsFile::openable (const juce::File& file, size_t maxBytes, juce::String* problem)
{
    const auto refused = refusalOf (file, maxBytes);
    if (problem != nullptr)
        *problem = refused;
    return refused.isEmpty() || moveAside (file) ? file : juce::File();
}

MSettingsFile::Opened MSettingsFile::open (const juce::File& file, const juce::PropertiesFile::Options& options,
                                           IfDamaged ifDamaged, size_t maxBytes)
{
    Opened opened;
    juce::File target;
    if (ifDamaged == IfDamaged::moveAside)
    {
        target = openable (file, maxBytes, &opened.problem);
        if (target == juce::File())
            return opened;
    }
    else
    {
        opened.problem = refusalOf (file, maxBytes);
        target = opened.problem.isEmpty() ? file : juce::File();
    }
    opened.settings = std::make_unique<juce::PropertiesFile> (target, options);
    return opened;
}

bool MSettingsFile::reload (juce::PropertiesFile& settings, size_t maxBytes)
{
    const auto read = readDocument (settings.getFile(), maxBytes);
    if (! read.wasOk())
    {
        if (! read.missing)
            MFileReader::report (read.problem);
        return false;
    }

    const juce::ScopedLock lock (settings.getLock());
    for (auto* value : read.element->getChildWithTagNameIterator (propertyTag))
    {
        const auto name = value->getStringAttribute (propertyNameAttr);
        if (name.isNotEmpty())
            settings.getAllProperties().set (name, valueText (*value));
    }
    return true;
}

std::unique_ptr<juce::XmlElement> MSettingsFile::readXmlValue (const juce::File& file, const juce::String& key,
                                                               size_t maxBytes)
{
    auto read = readDocument (file, maxBytes);
    if (! read.wasOk())
    {
        if (! read.missing)
            MFileReader::report (read.problem);
        return nullptr;
    }

    for (auto* value : read.element->getChildWithTagNameIterator (propertyTag))
    {
        if (value->getStringAttribute (propertyNameAttr) != key)
            continue;
        if (auto* child = value->getFirstChildElement())
            return std::make_unique<juce::XmlElement> (*child);
        return MXmlReader::parse (value->getStringAttribute (valAttr)).element;
    }
    return nullptr;
}

std::unique_ptr<juce::XmlElement> MSettingsFile::getXmlValue (const juce::PropertySet& settings, const juce::String& key)
{
    const auto text = settings.getValue (key);
    if (text.isEmpty())
        return nullptr;
    auto parsed = MXmlReader::parse (text);
    if (! parsed.wasOk())
        MFileReader::report ("value \"" + key + "\": " + parsed.problem);
    return std::move (parsed.element);
}

#pragma once

#include "MXmlReader.h"

#include <juce_data_structures/juce_data_structures.h>

/** Opens and reads JUCE properties files (settings, "Process.xml", the plug-in list) through MXmlReader, so
    JUCE's own reader only ever sees a stored file that was checked first. JUCE's PropertiesFile reads its
    file in its constructor, so open() checks the file before that; a file that fails the check is
    reported and handled as the caller says (moved aside and started afresh, or defaults in memory).
*/
namespace MSettingsFile
{
    enum class IfDamaged
    {
        moveAside,    // rename it to "<name>.damaged" (kept for the user) and open the path afresh
        useDefaults   // leave it alone and give settings that live in memory only (never saved)
    };

    struct Opened
    {
        std::unique_ptr<juce::PropertiesFile> settings;   // nullptr only when a damaged file could not be moved
        juce::String problem;                              // why the stored file was refused; empty when fine
    };

    Opened open (const juce::File& file, const juce::PropertiesFile::Options& options, IfDamaged ifDamaged,
                 size_t maxBytes = MFileReader::settingsMaxBytes);

    /** The path to give JUCE's PropertiesFile (whose constructor reads it): file itself when it is fine or
        missing, or after a damaged one was moved aside; juce::File() (settings in memory only) when it could
        not be moved. problem, when given, receives why it was refused. */
    juce::File openable (const juce::File& file, size_t maxBytes, juce::String* problem = nullptr);

    /** The stored file's document (root "PROPERTIES"); see MXmlReader::readFile. */
    MXmlReader::Result readDocument (const juce::File& file, size_t maxBytes);

    /** What PropertiesFile::reload does, through MXmlReader: sets every value of the stored file. False
        (values untouched, problem reported) when it is missing or refused. */
    bool reload (juce::PropertiesFile& settings, size_t maxBytes);

    /** The XML kept under key: the child element of its "VALUE" in the stored file, or its text parsed
        by MXmlReader. nullptr when there is none or it is refused. */
    std::unique_ptr<juce::XmlElement> readXmlValue (const juce::File& file, const juce::String& key, size_t maxBytes);
    std::unique_ptr<juce::XmlElement> getXmlValue (const juce::PropertySet& settings, const juce::String& key);
}

// The fuzz input as a properties file of the product, opened through MSettingsFile as its readers open it;
// nothing is ever saved back.
#pragma once

#include "platform/MSettingsFile.h"
#include "tests/support/FuzzInputFile.h"

inline MSettingsFile::Opened openFuzzSettingsFile (const char* fileName, const uint8_t* data, size_t size,
                                                   MSettingsFile::IfDamaged ifDamaged)
{
    const auto file = writeFuzzInputFile (fileName, data, size);
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    return MSettingsFile::open (file, options, ifDamaged);
}

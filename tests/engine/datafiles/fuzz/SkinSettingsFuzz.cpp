// "Skin Settings.xml": opened as the engine opens it, then every skin value is read from it.
#include "engine/datafiles/MSkinDescription.h"
#include "platform/MSettingsFile.h"
#include "tests/support/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("Skin Settings.xml", data, size);
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    auto opened = MSettingsFile::open (file, options, MSettingsFile::IfDamaged::useDefaults);
    if (opened.settings != nullptr)
    {
        MSkinDescription skin;
        skin.loadValues (*opened.settings, file.getSiblingFile ("no skin folder"));
    }
    return 0;
}

// A properties file in XML form: the main settings and the shell's "Process.xml" open it this way.
#include "tests/support/FuzzSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto opened = openFuzzSettingsFile ("Process.xml", data, size, MSettingsFile::IfDamaged::useDefaults);
    if (opened.settings == nullptr)
        return 0;
    (void) opened.settings->getBoolValue ("OnTop", true);
    (void) opened.settings->getDoubleValue ("Zoom", 1.0);
    (void) opened.settings->getValue ("Skin", "Default").length();
    (void) MSettingsFile::getXmlValue (*opened.settings, "pluginList");
    (void) MSettingsFile::reload (*opened.settings, MFileReader::settingsMaxBytes);
    opened.settings->setNeedsToBeSaved (false);
    return 0;
}

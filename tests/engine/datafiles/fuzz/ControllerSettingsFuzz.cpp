// The main settings as the engine opens them, then the five controllers read from them.
#include "engine/datafiles/MControllerSettings.h"
#include "tests/support/FuzzSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A damaged file is moved aside, as the engine does; the next run writes its input anew.
    auto opened = openFuzzSettingsFile ("Main Settings Mirvo TQ.xml", data, size, MSettingsFile::IfDamaged::moveAside);
    if (opened.settings == nullptr)
        return 0;

    MControllerSettings controllers;
    controllers.load (*opened.settings);
    for (int c = 0; c < MControllerSettings::numControllers; ++c)
    {
        const auto controller = MControllerSettings::Controller (c);
        // Each number is the file's value for the controller's own key, whatever the other keys hold.
        if (opened.settings->containsKey (MControllerSettings::keyOf (controller))
              && controllers.get (controller) != opened.settings->getIntValue (MControllerSettings::keyOf (controller)))
            __builtin_trap();
    }
    opened.settings->setNeedsToBeSaved (false);
    return 0;
}

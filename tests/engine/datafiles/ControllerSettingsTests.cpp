/*
 * Checks the MIDI controller assignments and the one-shot learn target. A table ties each
 * controller to its number, settings key and default, and the first test runs it against a fresh
 * object, a full property set and an empty one. The second test follows a learn target from being
 * set to being taken.
 */
#include "engine/datafiles/MControllerSettings.h"
#include "engine/datafiles/MSettingsKeys.h"

#include <gtest/gtest.h>

namespace
{
    using Controller = MControllerSettings::Controller;
    namespace Keys = MSettingsKeys::Main;
    namespace Defaults = MSettingsKeys::MainDefaults;

    // The learn targets, the settings keys and the defaults in one table, in the editor's menu order.
    struct Row { Controller controller; int target; const char* key; int fallback; };
    constexpr Row rows[] = { { MControllerSettings::dataUp, 0, Keys::dataUp, Defaults::dataUp },
                             { MControllerSettings::dataDown, 1, Keys::dataDown, Defaults::dataDown },
                             { MControllerSettings::dataShift, 2, Keys::dataShift, Defaults::dataShift },
                             { MControllerSettings::presetNext, 3, Keys::presetNext, Defaults::presetNext },
                             { MControllerSettings::presetPrevious, 4, Keys::presetPrevious, Defaults::presetPrevious } };
}

TEST (ControllerSettings, EachControllerHasItsKeyAndDefaultInLearnOrder)
{
    // A controller added to the enum without a row here fails at once, before the loop could pass
    // over it.
    ASSERT_EQ (std::size (rows), (size_t) MControllerSettings::numControllers);
    MControllerSettings fresh;
    juce::PropertySet empty, named;
    for (const auto& row : rows)
    {
        EXPECT_EQ ((int) row.controller, row.target);
        EXPECT_STREQ (MControllerSettings::keyOf (row.controller), row.key);
        EXPECT_EQ (fresh.get (row.controller), row.fallback) << row.key;
        // Gives the keys the values 20 to 24, so a key read into the wrong controller shows up as
        // a wrong number.
        named.setValue (row.key, 20 + row.target);
    }

    MControllerSettings loaded, defaulted;
    // Both objects start with 1 for dataUp, so load() has to replace an earlier value, with 20
    // from the named set and with the default from the empty one.
    loaded.set (MControllerSettings::dataUp, 1);
    defaulted.set (MControllerSettings::dataUp, 1);
    loaded.load (named);
    defaulted.load (empty);
    for (const auto& row : rows)
    {
        EXPECT_EQ (loaded.get (row.controller), 20 + row.target) << row.key;
        EXPECT_EQ (defaulted.get (row.controller), row.fallback) << row.key << ": an absent key restores its default";
    }
}

TEST (ControllerSettings, ALearnTargetIsTakenOnce)
{
    MControllerSettings settings;
    EXPECT_EQ (settings.takeLearnTarget(), MControllerSettings::noLearnTarget);

    settings.setLearnTarget (3);
    EXPECT_EQ (settings.getLearnTarget(), 3) << "looking does not take it";
    EXPECT_EQ (settings.takeLearnTarget(), 3);
    EXPECT_EQ (settings.takeLearnTarget(), MControllerSettings::noLearnTarget) << "the second controller learns nothing";

    // 9 lies outside the targets 0 to 4: the setter stores it as it is and taking it still clears
    // it.
    settings.setLearnTarget (9);
    EXPECT_EQ (settings.takeLearnTarget(), 9) << "the taker judges the target; it is gone either way";
    EXPECT_EQ (settings.getLearnTarget(), MControllerSettings::noLearnTarget);
}

/*
 * Two tables indexed by Controller pair each settings key with its default number, and the
 * constructor, load and keyOf read them by the same index.
 */
#include "MControllerSettings.h"
#include "MSettingsKeys.h"

#include <iterator>

namespace
{
    namespace Keys = MSettingsKeys::Main;
    namespace Defaults = MSettingsKeys::MainDefaults;

    // Rows follow the Controller enum's order: the static_assert checks only the counts, so
    // swapped rows would still compile.
    constexpr const char* controllerKeys[] = { Keys::dataUp, Keys::dataDown, Keys::dataShift, Keys::presetNext,
                                               Keys::presetPrevious };
    constexpr int controllerDefaults[] = { Defaults::dataUp, Defaults::dataDown, Defaults::dataShift,
                                           Defaults::presetNext, Defaults::presetPrevious };
    static_assert (std::size (controllerKeys) == MControllerSettings::numControllers
                   && std::size (controllerDefaults) == MControllerSettings::numControllers);
}

MControllerSettings::MControllerSettings() noexcept
{
    // The array has no initialiser in the class, so this gives get() its values until load runs.
    for (int c = 0; c < numControllers; ++c)
        numbers[c].store (controllerDefaults[c], std::memory_order_relaxed);
}

void MControllerSettings::load (const juce::PropertySet& settings)
{
    for (int c = 0; c < numControllers; ++c)
        set (Controller (c), settings.getIntValue (controllerKeys[c], controllerDefaults[c]));
}

const char* MControllerSettings::keyOf (Controller controller) noexcept
{
    return controllerKeys[controller];
}

void MControllerSettings::cycleDataStep() noexcept
{
    // Only the audio thread steps it: a load and a store are enough.
    const float step = getDataStep();
    // Exact comparison works because dataStep only ever holds these literals; 0.001 matches
    // neither test and wraps to 0.1.
    dataStep.store (step == 0.1f ? 0.01f : step == 0.01f ? 0.001f : 0.1f, std::memory_order_relaxed);
}

/*
 * Hands a factor on in stages: one from a state waits in stateFactor until finishTick turns it
 * into a request, and a request waits until applyRequested puts it in use.
 */
#include "OversampleSettings.h"

bool OversampleSettings::isSupported (double factor) noexcept
{
    for (int f : menuFactors)
        if (factor == (double) f)
            return true;
    return false;
}

bool OversampleSettings::request (double newFactor) noexcept
{
    if (! isSupported (newFactor))
        return false;
    requestedFactor.store (newFactor);
    return true;
}

bool OversampleSettings::offerStateFactor (double newFactor, bool pluginLoaded) noexcept
{
    if (! pluginLoaded || ! isSupported (newFactor) || newFactor == oversamplingFactor.load())
        return false;
    stateFactor.store (newFactor);
    return true;
}

int OversampleSettings::finishTick() noexcept
{
    // Reading and clearing in one atomic step means a factor offered at the same moment is not
    // lost.
    const double pending = stateFactor.exchange (0.0);
    if (pending == 0.0)
        return normalTickMs;
    requestedFactor.store (pending);
    return stateTickMs;
}

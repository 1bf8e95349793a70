/*
 * Carries an oversampling factor from request to use: a state's factor waits in stateFactor,
 * finishTick makes it the request, and applyRequested makes the request the factor in use.
 */
#include "OversampleRequests.h"
#include "bridge/oversampling/OversampleFactors.h"

bool OversampleRequests::request (double newFactor) noexcept
{
    if (! OversampleFactors::isSupported (newFactor))
        return false;
    requestedFactor = newFactor;
    return true;
}

bool OversampleRequests::offerStateFactor (double newFactor, bool pluginLoaded) noexcept
{
    if (! pluginLoaded || ! OversampleFactors::isSupported (newFactor) || newFactor == inUse.load())
        return false;
    stateFactor = newFactor;
    return true;
}

double OversampleRequests::applyRequested() noexcept
{
    const double f = requestedFactor.load();
    inUse = f;
    return f;
}

int OversampleRequests::finishTick() noexcept
{
    // Taking and clearing are one atomic step, so a factor offered meanwhile waits for the next
    // tick.
    const double pending = stateFactor.exchange (0.0);
    if (pending == 0.0)
        return normalTickMs;
    requestedFactor = pending;
    return stateTickMs;
}

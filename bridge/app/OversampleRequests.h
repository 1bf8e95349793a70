// OversampleRequests: the oversampling factor the bridge is asked for, and the one a received state carries.
#pragma once

#include <atomic>

/** `requestedFactor` comes from command 'J' and the "Over Sample" menu, `stateFactor` from a received
    versioned state (0 = none); the application timer reloads the plug-in when the request differs from the
    factor in use. Requests arrive on the command and message threads, so every field is atomic. Only the
    menu's factors are taken. */
class OversampleRequests
{
public:
    /** The timer's next tick: 600 ms after a state set the factor, else 25 ms. */
    static constexpr int stateTickMs = 600;
    static constexpr int normalTickMs = 25;

    double factor() const noexcept             { return inUse.load(); }
    double requested() const noexcept          { return requestedFactor.load(); }
    double pendingStateFactor() const noexcept { return stateFactor.load(); }

    /** 'J' and the menu; false (nothing changes) for a factor the menu does not offer. */
    bool request (double newFactor) noexcept;

    /** A received versioned state's factor: pending when a plug-in is loaded and it differs from the one
        in use; false when it is not taken. */
    bool offerStateFactor (double newFactor, bool pluginLoaded) noexcept;

    /** The plug-in must be reloaded at the requested factor. */
    bool reloadDue() const noexcept   { return requestedFactor.load() != inUse.load(); }

    /** The reload: the requested factor becomes the one in use and is returned; a request arriving
        meanwhile leaves reloadDue() true for the next tick. */
    double applyRequested() noexcept;

    /** End of a timer tick: a pending state factor becomes the request; returns the delay to the next tick. */
    int finishTick() noexcept;

private:
    std::atomic<double> inUse { 1.0 }, requestedFactor { 1.0 }, stateFactor { 0.0 };
};

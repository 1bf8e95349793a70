#pragma once

#include <array>
#include <atomic>

/** OversampleSettings: the bridge's oversampling factors. `oversamplingFactor` is the one the hosted plug-in
    runs at, `requestedFactor` the one asked for (command 'J', the "Over Sample" menu) and `stateFactor` the
    one a received versioned state carries (0 = none). Requests arrive on the command thread, the timer reads
    them on the message thread and the stream thread reads the factor in use, so every field is atomic.
    Only the menu's factors are taken: any other would make the stretched block and its repetition count
    disagree. */
class OversampleSettings
{
public:
    static constexpr std::array<int, 6> menuFactors { 1, 2, 4, 6, 8, 12 };

    /** True for the menu's factors only (exact values; NaN and fractions are refused). */
    static bool isSupported (double factor) noexcept;

    /** The timer's next tick: 600 ms after a state set the factor, so the state's own load settles first. */
    static constexpr int stateTickMs = 600;
    static constexpr int normalTickMs = 25;

    double factor() const noexcept             { return oversamplingFactor.load(); }
    double requested() const noexcept          { return requestedFactor.load(); }
    double pendingStateFactor() const noexcept { return stateFactor.load(); }

    /** 'J' and the menu: asks for a factor; false (nothing changes) when it is not supported. */
    bool request (double newFactor) noexcept;

    /** A received versioned state: its factor becomes the pending state factor when a plug-in is loaded and
        it differs from the factor in use; false when it is not taken. */
    bool offerStateFactor (double newFactor, bool pluginLoaded) noexcept;

    /** The timer's test: the plug-in must be reloaded at the requested factor. */
    bool reloadDue() const noexcept    { return requestedFactor.load() != oversamplingFactor.load(); }

    /** The reload: the requested factor becomes the one in use and is returned, so the plug-in is created
        at that very factor; a request arriving meanwhile leaves reloadDue() true for the next tick. */
    double applyRequested() noexcept
    {
        const double f = requestedFactor.load();
        oversamplingFactor.store (f);
        return f;
    }

    /** End of a timer tick: moves a pending state factor into the request and returns the delay until
        the next tick in milliseconds. */
    int finishTick() noexcept;

private:
    std::atomic<double> oversamplingFactor { 1.0 };
    std::atomic<double> requestedFactor { 1.0 };
    std::atomic<double> stateFactor { 0.0 };
};

// MThreadPing: the bridge program's watchdog ("MirvoBridgeP"), reading the engine's pings.
#pragma once

#include "BridgeThreadOwner.h"
#include "wire/EngineChannel.h"

#include <juce_core/juce_core.h>

/** Ends the program when no ping 'X' came for more than 8 s: an engine that went away, or stopped talking,
    takes its bridge with it. */
class MThreadPing : public juce::Thread
{
public:
    MThreadPing (EngineChannel& ping, BridgeThreadOwner&);
    void run() override;

private:
    EngineChannel& channel;
    BridgeThreadOwner& owner;
};

#pragma once

#include "EngineChannel.h"

#include <juce_core/juce_core.h>

class BridgeGUIApplication;

/** The engine's pipe threads. Each serves one pipe of the link for the application that owns it. */
class EngineThread : public juce::Thread
{
public:
    EngineThread (const juce::String& name, BridgeGUIApplication& owner) : juce::Thread (name), app (owner) {}

protected:
    /** Ends the engine: a failed pipe operation leaves recovery to the shell, which restarts it. */
    void failLink();

    BridgeGUIApplication& app;
};

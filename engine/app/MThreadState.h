#pragma once

#include <juce_core/juce_core.h>

class BridgeGUIApplication;

/** Applies received states, one at a time; a state that arrives meanwhile replaces the one still waiting. */
class MThreadState : public juce::Thread
{
public:
    explicit MThreadState (BridgeGUIApplication& a) : juce::Thread ("Mirvo TQ Set State"), app (a) {}

    /** Copies the block and makes sure the thread runs to apply it. */
    void submit (const void* data, size_t size);
    void run() override;

    /** Drops a trailing "MACP" record: the last 9 bytes of a block longer than 8 bytes ending in "MACP". */
    static size_t lengthWithoutTrailer (const uint8_t* data, size_t size);

private:
    BridgeGUIApplication& app;
    juce::CriticalSection lock;
    juce::MemoryBlock pending;
    bool hasPending = false, active = false;
};

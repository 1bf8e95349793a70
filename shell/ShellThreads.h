#pragma once

#include "TandemCoreAudioProcessor.h"

/** The state poll thread: a thin framework thread around the processor's loop, so the processor keeps the
    state the loop shares with forwarding. */
class MThreadGetState : public juce::Thread
{
public:
    explicit MThreadGetState (TandemCoreAudioProcessor& p) : juce::Thread ("Mirvo TQ"), owner (p) {}
    void run() override   { owner.runStatePoll (*this); }

private:
    TandemCoreAudioProcessor& owner;
};

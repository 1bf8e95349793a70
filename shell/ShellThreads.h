#pragma once

#include "TandemCoreAudioProcessor.h"

/** The shell's own threads. Each is a thin framework thread around one of the processor's loops, so the
    processor keeps all the state those loops share. */
class MThreadStartExtProcess : public juce::Thread
{
public:
    explicit MThreadStartExtProcess (TandemCoreAudioProcessor& p) : juce::Thread ("Mirvo TQ"), owner (p) {}
    void run() override   { owner.runEngineStart (*this); }

private:
    TandemCoreAudioProcessor& owner;
};

class MThreadGetState : public juce::Thread
{
public:
    explicit MThreadGetState (TandemCoreAudioProcessor& p) : juce::Thread ("Mirvo TQ"), owner (p) {}
    void run() override   { owner.runStatePoll (*this); }

private:
    TandemCoreAudioProcessor& owner;
};

/** Reads the engine's parameter values, names and labels whenever they may have changed, so the host's
    calls for them are answered from the cache without a control-pipe round trip. */
class MThreadParameterInfo : public juce::Thread
{
public:
    explicit MThreadParameterInfo (TandemCoreAudioProcessor& p) : juce::Thread ("Mirvo TQ"), owner (p) {}
    void run() override   { owner.runParameterInfoRefresh (*this); }

private:
    TandemCoreAudioProcessor& owner;
};

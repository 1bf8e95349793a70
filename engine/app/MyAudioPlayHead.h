// MyAudioPlayHead: the play head that gives the engine's processor the host's transport of the current block.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class BridgeGUIApplication;

/** Gives the processor the host's transport position that came with the current block. */
class MyAudioPlayHead : public juce::AudioPlayHead
{
public:
    explicit MyAudioPlayHead (BridgeGUIApplication& a) : app (a) {}

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override { return false; }
    void transportPlay (bool) override {}
    void transportRecord (bool) override {}
    void transportRewind() override {}

private:
    BridgeGUIApplication& app;
};

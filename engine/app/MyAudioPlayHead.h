// MyAudioPlayHead: the play head that gives the engine's processor the host's transport of the current block.
#pragma once

#include "engine/link/HostPositionRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Gives the processor the host's transport position that came with the current block. */
class MyAudioPlayHead : public juce::AudioPlayHead
{
public:
    /** The position that came with the block about to be processed; the audio thread, before it
        processes the block (the processor asks for the position while it does). */
    void setPosition (const HostPositionRecord& newPosition)   { position = newPosition; }

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override { return false; }
    void transportPlay (bool) override {}
    void transportRecord (bool) override {}
    void transportRewind() override {}

private:
    HostPositionRecord position;
};

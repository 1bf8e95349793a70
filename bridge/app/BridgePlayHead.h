// BridgePlayHead: the transport the hosted plug-in sees, as the latest block from the engine described it.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** Tempo, position and play state of the latest block (120 bpm, 0, stopped before the first one), in 4/4,
    never recording or looping. Set by the stream thread, read by the plug-in on any thread. */
class BridgePlayHead : public juce::AudioPlayHead
{
public:
    void setTransport (double newBpm, double newPpqPosition, bool newIsPlaying) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override   { return false; }
    void transportPlay (bool) override {}
    void transportRecord (bool) override {}
    void transportRewind() override {}

private:
    std::atomic<double> bpm { 120.0 }, ppqPosition { 0.0 };
    std::atomic<bool> isPlaying { false };
};

/*
 * Keeps the latest transport in atomics and builds a new position from them on each query, so
 * writer and readers share no lock.
 */
#include "BridgePlayHead.h"

void BridgePlayHead::setTransport (double newBpm, double newPpqPosition, bool newIsPlaying) noexcept
{
    bpm = newBpm;
    ppqPosition = newPpqPosition;
    isPlaying = newIsPlaying;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> BridgePlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm.load());
    info.setPpqPosition (ppqPosition.load());
    info.setIsPlaying (isPlaying.load());
    // Nothing below arrives through setTransport, so these fields stay constant.
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsRecording (false);
    info.setIsLooping (false);
    info.setTimeInSamples (0);
    info.setTimeInSeconds (0.0);
    info.setPpqPositionOfLastBarStart (0.0);
    return info;
}

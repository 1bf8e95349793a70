#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class BridgeFieldReader;
class LinkWriter;

/** Audio on the stream pipe: float32 samples, one channel after the other, each numSamples long. */
namespace BridgeAudio
{
    /** The first numSamples samples of numChannels channels; channels the buffer lacks go as silence. */
    void write (LinkWriter&, const juce::AudioBuffer<float>&, int numChannels, int numSamples);

    /** Reads numChannels channels of numSamples into the buffer's first channels (which it must have), each
        channel one field within timeOutMs. False when one does not arrive whole. */
    bool receive (BridgeFieldReader&, juce::AudioBuffer<float>&, int numChannels, int numSamples, int timeOutMs);

    size_t wireSize (int numChannels, int numSamples);
}

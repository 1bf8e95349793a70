#pragma once

#include "BridgeParamChange.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

class BridgeFieldReader;
class LinkWriter;

/** The bridge's reply to a block message on the stream pipe: the processed audio (the message's channels
    and samples), then the parameter changes the plug-in reported since the previous reply. */
struct BridgeBlockReply
{
    /** The size of the block message answered: not on the wire. */
    int numChannels = 0, numSamples = 0;
    std::vector<BridgeParamChange> changes;

    /** Writes numChannels x numSamples of buffer (channels it lacks as silence), then the changes. */
    void write (LinkWriter&, const juce::AudioBuffer<float>& buffer) const;

    /** Reads a whole reply to a message of numChannels x numSamples: the audio into this record's own
        storage, so a reply cut off leaves the host's buffer as it was. */
    bool receive (BridgeFieldReader&);

    /** Copies the audio received into the buffer's first channels (as many as both have). */
    void copyTo (juce::AudioBuffer<float>&) const;

    /** The audio received (kept between replies, so that reading does not allocate). */
    juce::AudioBuffer<float> audio;
};

#pragma once

#include "BridgeParamChange.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

class BridgeFieldReader;
class LinkWriter;

/** The block message 'M' on the stream pipe (engine to bridge): parameter changes, the block's size, its
    input audio when not silent, its MIDI (the framework's MidiBuffer layout: int32 position, uint16 length,
    bytes), and the host's tempo, position and transport. The bridge answers each with a BridgeBlockReply. */
struct BridgeBlockMessage
{
    /** The int16 sample count bounds a block: the proxy splits longer host blocks. */
    static constexpr int maxSamples = 32767;
    /** The uint8 channel count bounds the channels. */
    static constexpr int maxChannels = 255;

    std::vector<BridgeParamChange> changes;
    int numSamples = 0;
    int numChannels = 0;
    bool hasAudio = false;
    double bpm = 120.0;
    double ppqPosition = 0;
    bool isPlaying = false;

    /** Writes the type byte and the whole message: changes (at most the count can say), the block from the
        first numSamples samples of buffer's first numChannels channels (channels the buffer lacks travel as
        silence; hasAudio from peakOf), and midi's events (cut where their bytes would pass the int16 count).
        numSamples and numChannels are limited to what their fields can say. */
    void write (LinkWriter&, const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    /** Reads the fields after the type byte into this record, the audio into buffer and the MIDI into midi
        (cleared first; only events at positions inside the block are kept).

        The buffer is sized max(1, numChannels) x numSamples without giving up storage it has; without audio
        it is cleared, unless it is already marked clear. False when a field does not arrive whole or breaks
        the format (a negative count or size, hasAudio other than 0 and 1, MIDI that is not well-formed):
        the stream is then out of step. */
    bool receive (BridgeFieldReader&, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The largest absolute sample of the first numChannels channels and numSamples samples; 0 for a
        buffer marked clear or without channels. A NaN counts as audio. */
    static float peakOf (const juce::AudioBuffer<float>&, int numChannels, int numSamples);

    /** Bytes of the MIDI read last (kept between messages so that reading does not allocate). */
    std::vector<uint8_t> midiBytes;
};

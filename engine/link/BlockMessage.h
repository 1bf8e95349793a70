#pragma once

#include "HostPositionRecord.h"
#include "wire/MidiEventBytes.h"
#include "wire/ParamChangeList.h"

#include <juce_audio_basics/juce_audio_basics.h>

class LinkWriter;
class LinkReader;

/** The body of one block message on the audio pipe (shell to engine): window request, parameter changes,
    the block's size, its input audio when not silent, its MIDI and the host's position.

    The shell fills it and writes it; the engine reads received bytes into it. What was read points into
    the received bytes, which must outlive it. */
struct BlockMessage
{
    /** The int16 sample count bounds a block: longer host blocks are split. */
    static constexpr int maxSamples = 32767;

    int16_t windowXRequest = -1, windowYRequest = -1;
    ParamChangeList changes;
    int16_t numSamples = 0;
    uint8_t numChannels = 0;
    bool hasAudio = false;
    MidiEventBytes midi;
    HostPositionRecord position;

    // The audio: a host buffer when writing (channels it lacks travel as silence), the received bytes
    // (numChannels x numSamples float32, channel by channel) when read.
    const juce::AudioBuffer<float>* input = nullptr;
    int inputStart = 0;
    const uint8_t* audioBytes = nullptr;

    /** Sets the size and the audio from a host buffer; hasAudio when its peak is not 0 (a NaN counts as
        audio: the engine should see what the host sent). */
    void setInput (const juce::AudioBuffer<float>&, int numChannels, int startSample, int numSamples);

    void write (LinkWriter&) const;

    /** Reads and validates a body: counts non-negative, every part present, MIDI well-formed, nothing left
        over. */
    bool read (LinkReader&);

    /** Copies channel c of the received audio into dest (numSamples floats; silence without audio). */
    void copyChannel (int c, float* dest) const;

    /** Bytes of a body of these sizes (without the sized block's marker and count). */
    static size_t wireSize (int numChannels, int numSamples, bool withAudio, int numChanges, size_t numMidiBytes);

    /** The largest absolute sample of a buffer's first numChannels channels in a range. */
    static float peakOf (const juce::AudioBuffer<float>&, int numChannels, int startSample, int numSamples);
};

/** The block reply (engine to shell): MIDI, the processed audio, engine-side changes, flags, window position. */
struct BlockReply
{
    MidiEventBytes midi;
    /** The size of the block message answered: not on the wire, set before read. */
    int numChannels = 0, numSamples = 0;
    ParamChangeList changes;
    int16_t flags = 0;
    int16_t windowX = 0, windowY = 0;

    const juce::AudioBuffer<float>* output = nullptr;   // writing: numChannels x numSamples from its start
    const uint8_t* audioBytes = nullptr;                 // read

    void write (LinkWriter&) const;
    /** Reads a reply to a block message of numChannels x numSamples. */
    bool read (LinkReader&);

    void copyChannel (int c, float* dest) const;

    static size_t wireSize (int numChannels, int numSamples, int numChanges, size_t numMidiBytes);
};

#pragma once

#include "EngineParamChange.h"
#include "HostPositionRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

class LinkWriter;

/** The body of one block message on the audio pipe (shell to engine).

    The shell fills it and writes it; the engine parses received bytes into it. Parsed views point into the
    received buffer, which must outlive them. */
struct BlockMessage
{
    /** The int16 fields bound a block: longer host blocks are split, longer MIDI is cut. */
    static constexpr int maxSamples = 32767;
    static constexpr size_t maxMidiBytes = 32767;
    static constexpr int maxChanges = 32767;

    int16_t windowXRequest = -1, windowYRequest = -1;
    int16_t numSamples = 0;
    uint8_t numChannels = 0;
    bool hasAudio = false;
    HostPositionRecord position;

    // Parsed views (engine side).
    const uint8_t* changeBytes = nullptr;
    int numChanges = 0;
    const uint8_t* audioBytes = nullptr;     // numChannels x numSamples float32, channel by channel
    const uint8_t* midiBytes = nullptr;
    size_t numMidiBytes = 0;

    /** Writes a body. changes beyond maxChanges are not written (the caller keeps them for the next block);
        input may hold fewer channels than numChannels (the rest are silent). */
    static void write (LinkWriter&, int16_t windowXRequest, int16_t windowYRequest,
                       const EngineParamChange* changes, int numChanges,
                       const juce::AudioBuffer<float>& input, int numChannels, int startSample, int numSamples,
                       const uint8_t* midi, size_t numMidiBytes, const HostPositionRecord&);

    /** Parses and validates a received body: counts non-negative, every part present, MIDI well-formed,
        nothing left over. */
    bool parse (const uint8_t* bytes, size_t numBytes);

    EngineParamChange getChange (int i) const;
    /** Copies channel c of the audio into dest (numSamples floats). */
    void copyChannel (int c, float* dest) const;
};

/** The block reply (engine to shell): MIDI, the processed audio, engine-side changes, flags, window position. */
struct BlockReply
{
    int16_t flags = 0;
    int16_t windowX = 0, windowY = 0;

    const uint8_t* midiBytes = nullptr;
    size_t numMidiBytes = 0;
    const uint8_t* audioBytes = nullptr;
    int numChannels = 0, numSamples = 0;
    const uint8_t* changeBytes = nullptr;
    int numChanges = 0;

    static void write (LinkWriter&, const uint8_t* midi, size_t numMidiBytes,
                       const juce::AudioBuffer<float>& output, int numChannels, int numSamples,
                       const EngineParamChange* changes, int numChanges,
                       int16_t flags, int16_t windowX, int16_t windowY);

    /** Parses a reply to a block message of numChannels x numSamples. */
    bool parse (const uint8_t* bytes, size_t numBytes, int numChannels, int numSamples);

    EngineParamChange getChange (int i) const;
    void copyChannel (int c, float* dest) const;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** The host's transport position as it crosses the link: 88 bytes, written field by field. */
struct HostPositionRecord
{
    static constexpr size_t wireSize = 88;

    double bpm = 120.0;
    int32_t timeSigNumerator = 0;
    int32_t timeSigDenominator = 0;
    int64_t timeInSamples = 0;
    double timeInSeconds = 0;
    double editOriginTime = 0;
    double ppqPosition = 0;
    double ppqPositionOfLastBarStart = 0;
    int32_t frameRate = 4;          // the framework's frame-rate type value (4: 30 fps)
    uint8_t isPlaying = 0;
    uint8_t isRecording = 0;
    double ppqLoopStart = 0;
    double ppqLoopEnd = 0;
    uint8_t isLooping = 0;

    void write (LinkWriter&) const;
    /** Reads 88 bytes; false (record unchanged) when fewer remain. */
    bool read (LinkReader&);

    /** From and to the framework's position record; fields the host did not give stay at their defaults. */
    static HostPositionRecord fromPositionInfo (const juce::AudioPlayHead::PositionInfo&);
    juce::AudioPlayHead::PositionInfo toPositionInfo() const;

    bool operator== (const HostPositionRecord&) const;
};

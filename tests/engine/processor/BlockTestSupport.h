// BlockTestSupport: plays scripted MIDI through the real processor in host-sized blocks, as the engine's
// audio thread does, and reads pitch and silence off the output.
#pragma once

#include "ProcessorFixture.h"

#include <vector>

/** One MIDI message at an absolute sample position of the played stream. */
struct ScriptedEvent
{
    int sample;
    juce::MidiMessage message;
};

/** Drives a processor block by block. Blocks are rendered under the processor's callback lock and skipped
    while it is suspended, like the engine's audio server; events land in the block that holds them. */
class BlockPlayer
{
public:
    BlockPlayer (MirvoTqAudioProcessor& processor, int blockSize, int numChannels = 2);

    /** Renders the next numSamples of the stream and returns them (numChannels channels). */
    juce::AudioBuffer<float> play (int numSamples, const std::vector<ScriptedEvent>& events = {});

    /** Whether a structural job holds processing now, read under the callback lock the worker writes it in. */
    bool isHeld() const;

    /** Operator-new calls made inside processBlock during the plays so far. */
    long allocations = 0;
    /** Blocks rendered (not skipped for a suspended processor). */
    int blocksRendered = 0;
    int position = 0;

private:
    MirvoTqAudioProcessor& processor;
    int blockSize, numChannels;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

/** Note messages at velocity 100. */
inline juce::MidiMessage noteOn (int note, int channel = 1)   { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
inline juce::MidiMessage noteOff (int note, int channel = 1)  { return juce::MidiMessage::noteOff (channel, note); }

/** Frequency from the rising zero crossings of channel 0 in [start, end). */
double measuredFrequency (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate);
/** The first sample index with a non-zero value on any channel, or -1. */
int firstSound (const juce::AudioBuffer<float>& buffer);
bool isSilent (const juce::AudioBuffer<float>& buffer, int start = 0, int end = -1);
double noteFrequency (int note);

/** A processor prepared at 48 kHz with blocks of 64, and helpers to set zone values by their step. */
class BlockFixture : public ProcessorFixture
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 64;

    MirvoTqAudioProcessor& createPrepared();
    /** Zone value k of the current program's zone z, as the parameter stores the natural value. */
    void setZoneValue (int zone, int k, float natural);
    /** Waits (generously) until the processor's service thread has carried out everything posted. */
    bool requestsDone();
};

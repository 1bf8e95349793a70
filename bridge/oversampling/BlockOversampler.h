#pragma once

#include "OversampleFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

/** BlockOversampler: runs the hosted plug-in on one block at a multiple of the host's rate. The block is
    stretched by zero-order hold, MIDI positions are scaled, the plug-in processes the stretched block, and
    each channel's result goes through its OversampleFilter before every factor-th sample is taken back.
    The filters (one per channel, added as channels appear) keep their state for the life of the object,
    across blocks and factor changes. Not thread-safe: the stream thread owns it. */
class BlockOversampler
{
public:
    /** The plug-in's processBlock on the stretched block. */
    using PluginCall = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

    /** Oversamples one block in place: all samples of the first numChannels channels of block, and midi,
        which receives the plug-in's MIDI output. The stretched block has at least pluginChannels channels,
        so a plug-in with more channels than the link's never writes past it. Returns false and touches
        nothing when factor is not one of the supported factors above 1: the caller then runs the plug-in
        on the block itself. */
    bool process (juce::AudioBuffer<float>& block, int numChannels, juce::MidiBuffer& midi, double factor,
                  double sampleRate, int pluginChannels, const PluginCall& plugin);

    int getNumFilters() const noexcept    { return (int) filters.size(); }

private:
    std::vector<OversampleFilter> filters;
    juce::AudioBuffer<float> stretched;
    juce::MidiBuffer stretchedMidi;

    void stretchAudio (const juce::AudioBuffer<float>& block, int numChannels, int factor);
    void stretchMidi (const juce::MidiBuffer& midi, int factor);
    void filterBack (juce::AudioBuffer<float>& block, int numChannels, int factor);
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The wet/dry mix both kinds of effect slot apply around their plug-ins. */
namespace MEffectMix
{
    /** Sizes a 2-channel buffer for blocks of up to numSamples; it only ever grows, so the audio thread never
        allocates once the slot is prepared for the host's block size. */
    void reserve (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Copies channels 0 and 1 of source into destination (a cleared source is mirrored as cleared). */
    void copyStereo (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination);

    /** buffer = buffer × (1 − dryMix) + dry × dryMix, on channels 0 and 1. */
    void mix (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float dryMix);
}

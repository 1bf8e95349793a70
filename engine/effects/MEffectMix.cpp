/*
 * Sets the dry signal aside before an effect overwrites its buffer, then blends it back in
 * afterwards.
 */
#include "MEffectMix.h"

void MEffectMix::reserve (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // The last argument keeps an allocation that is already big enough, even after copyStereo
    // shortened the buffer for a small block.
    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() < numSamples)
        buffer.setSize (2, juce::jmax (numSamples, buffer.getNumSamples()), false, false, true);
}

void MEffectMix::copyStereo (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
{
    const int numSamples = source.getNumSamples();
    destination.setSize (2, numSamples, false, false, true);   // reallocates only to grow
    for (int channel = 0; channel < 2; ++channel)
        destination.copyFrom (channel, 0, source, channel, 0, numSamples);
}

void MEffectMix::mix (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float dryMix)
{
    const int numSamples = juce::jmin (buffer.getNumSamples(), dry.getNumSamples());
    // Scales the whole buffer, so samples past the end of a shorter dry copy are attenuated too
    // but get no dry part.
    buffer.applyGain (1.0f - dryMix);
    for (int channel = 0; channel < 2; ++channel)
        buffer.addFrom (channel, 0, dry, channel, 0, numSamples, dryMix);
}

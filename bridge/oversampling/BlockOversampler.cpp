/*
 * Runs a plug-in on a sample-repeated copy of a block and brings the result back to the block's
 * own length. process drives the helpers in a fixed order: stretchAudio and stretchMidi fill the
 * two member buffers, the plug-in works on those, and filterBack writes the filtered result over
 * the caller's block. Buffers and filters are members, so filter history carries from one block to
 * the next.
 */
#include "BlockOversampler.h"

#include "OversampleFactors.h"

#include <algorithm>
#include <climits>

bool BlockOversampler::process (juce::AudioBuffer<float>& block, int numChannels, juce::MidiBuffer& midi,
                                double factor, double sampleRate, int pluginChannels, const PluginCall& plugin)
{
    // NaN passes the first comparison but is refused by isSupported. After this test the factor is
    // a whole number, so the cast to int below is exact.
    if (factor <= 1.0 || ! OversampleFactors::isSupported (factor))
        return false;
    const int n = (int) factor;
    numChannels = juce::jlimit (0, block.getNumChannels(), numChannels);
    // Dividing the limit keeps the test itself from overflowing, as block length times n could.
    if (block.getNumSamples() > INT_MAX / n)
        return false;

    const int length = block.getNumSamples() * n;
    // The contents are undefined after this call, so stretchAudio has to write every channel.
    stretched.setSize (std::max (numChannels, pluginChannels), length, false, false, true);
    stretchAudio (block, numChannels, n);
    stretchMidi (midi, n);

    plugin (stretched, stretchedMidi);
    midi.swapWith (stretchedMidi);

    // The list grows but does not shrink, so a channel that drops out keeps its filter history.
    if ((int) filters.size() < numChannels)
        filters.resize ((size_t) numChannels);
    const float fs = (float) (factor * sampleRate);
    for (auto& filter : filters)
        filter.setCoefficients (fs);
    filterBack (block, numChannels, n);
    return true;
}

void BlockOversampler::stretchAudio (const juce::AudioBuffer<float>& block, int numChannels, int factor)
{
    float peak = 0.0f;
    if (! block.hasBeenCleared())
        for (int c = 0; c < numChannels; ++c)
            peak = std::max (peak, block.getMagnitude (c, 0, block.getNumSamples()));
    // A silent block holds no channels, which leaves the clearing loop to zero them all.
    const int held = peak != 0.0f ? numChannels : 0;

    for (int c = 0; c < held; ++c)
    {
        const float* in = block.getReadPointer (c);
        float* out = stretched.getWritePointer (c);
        // With factor 4, input sample 2 fills output samples 8 to 11.
        for (int i = 0; i < block.getNumSamples(); ++i)
            std::fill_n (out + i * factor, factor, in[i]);
    }
    // The rest is zeroed whatever the buffer's clear mark says: last block's plug-in wrote into it.
    for (int c = held; c < stretched.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (stretched.getWritePointer (c), stretched.getNumSamples());
}

void BlockOversampler::stretchMidi (const juce::MidiBuffer& midi, int factor)
{
    stretchedMidi.clear();
    for (const auto event : midi)
    {
        // Positions come from the peer: the scaled one is kept inside int rather than overflowing.
        const auto scaled = (long long) event.samplePosition * factor;
        const int position = (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, scaled);
        stretchedMidi.addEvent (event.data, event.numBytes, position);
    }
}

void BlockOversampler::filterBack (juce::AudioBuffer<float>& block, int numChannels, int factor)
{
    const juce::ScopedNoDenormals noDenormals;
    for (int c = 0; c < numChannels; ++c)
        filters[(size_t) c].processTakingLast (stretched.getReadPointer (c), block.getWritePointer (c),
                                                block.getNumSamples(), factor);
}

/*
 * Moves audio blocks over the pipe one whole channel after another. No size travels with the
 * samples, so both ends must already agree on the channel and sample counts.
 */
#include "BridgeAudio.h"
#include "BridgeFieldReader.h"
#include "wire/LinkBytes.h"

static_assert (sizeof (float) == 4, "samples travel as float32");

void BridgeAudio::write (LinkWriter& w, const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    const int available = juce::jmin (numSamples, buffer.getNumSamples());
    for (int c = 0; c < numChannels; ++c)
    {
        // Silence still takes its full length in bytes, because the reader counts on it.
        if (c >= buffer.getNumChannels() || buffer.hasBeenCleared())
        {
            w.writeZeros ((size_t) numSamples * 4);
            continue;
        }

        const auto* src = buffer.getReadPointer (c);
       #if JUCE_LITTLE_ENDIAN
        // The wire is little-endian float32, which is what the samples already are in memory.
        w.writeBytes (src, (size_t) available * 4);
       #else
        for (int i = 0; i < available; ++i)
            w.writeFloat32 (src[i]);
       #endif
        // Pads a short buffer: with numSamples 512 and 480 available, 32 samples (128 zero bytes)
        // follow, so the next channel starts where the reader expects it.
        w.writeZeros ((size_t) (numSamples - available) * 4);
    }
}

bool BridgeAudio::receive (BridgeFieldReader& fields, juce::AudioBuffer<float>& buffer, int numChannels,
                           int numSamples, int timeOutMs)
{
    jassert (numChannels <= buffer.getNumChannels() && numSamples <= buffer.getNumSamples());
    for (int c = 0; c < numChannels; ++c)
    {
        auto* dest = buffer.getWritePointer (c);
        // A failure here leaves the channels before this one already overwritten.
        if (! fields.readField (dest, (size_t) numSamples * 4, timeOutMs))
            return false;
       #if ! JUCE_LITTLE_ENDIAN
        for (int i = 0; i < numSamples; ++i)
        {
            LinkReader r (dest + i, 4);
            dest[i] = r.readFloat32();
        }
       #endif
    }
    return true;
}

size_t BridgeAudio::wireSize (int numChannels, int numSamples)
{
    // Negative counts give 0; 2 channels of 512 samples give 4096 bytes.
    return (size_t) juce::jmax (0, numChannels) * (size_t) juce::jmax (0, numSamples) * 4;
}

/*
 * Writes one block as a message and reads it back in the same field order. write first limits the
 * sizes and derives hasAudio, because the reader learns from these fields whether audio bytes
 * follow and how many. receive expects the type byte to be consumed already and stops at the first
 * bad field, which can leave this record and both buffers partly updated.
 */
#include "BridgeBlockMessage.h"
#include "BridgeAudio.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "wire/LinkBytes.h"
#include "wire/MidiEventBytes.h"

#include <cmath>

float BridgeBlockMessage::peakOf (const juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.hasBeenCleared())
        return 0;

    samples = juce::jmin (samples, buffer.getNumSamples());
    float peak = 0;
    for (int c = 0; c < juce::jmin (channels, buffer.getNumChannels()); ++c)
    {
        const auto* p = buffer.getReadPointer (c);
        for (int i = 0; i < samples; ++i)
        {
            const float a = std::abs (p[i]);
            // Returned at once, since a NaN does not compare and could get lost in the maximum.
            if (std::isnan (a))
                return a;
            peak = juce::jmax (peak, a);
        }
    }
    return peak;
}

void BridgeBlockMessage::write (LinkWriter& w, const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    numSamples = juce::jlimit (0, maxSamples, numSamples);
    numChannels = juce::jlimit (0, maxChannels, numChannels);
    const auto peak = peakOf (buffer, numChannels, numSamples);
    // A NaN fails peak > 0, so it needs its own test to travel as audio.
    hasAudio = numSamples > 0 && numChannels > 0 && (peak > 0 || std::isnan (peak));

    w.writeUint8 (BridgeProtocol::blockMessage);
    BridgeChangeList::write (w, changes);
    w.writeInt16 ((int16_t) numSamples);
    w.writeUint8 ((uint8_t) numChannels);
    w.writeUint8 (hasAudio ? 1 : 0);
    if (hasAudio)
        BridgeAudio::write (w, buffer, numChannels, numSamples);

    // The MIDI count goes in front of the events, which are only measured as they are written.
    {
        // The events go to midiBytes first, so that their total size is known when the count is
        // written.
        LinkWriter events (midiBytes);
        MidiEventBytes::appendEvents (events, midi, MidiEventBytes::maxBytes);
    }
    MidiEventBytes { midiBytes.data(), midiBytes.size() }.write (w);

    w.writeFloat64 (bpm);
    w.writeFloat64 (ppqPosition);
    w.writeUint8 (isPlaying ? 1 : 0);
}

bool BridgeBlockMessage::receive (BridgeFieldReader& fields, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int t = BridgeTimeOuts::streamFieldMs;
    midi.clear();

    if (! BridgeChangeList::receive (fields, changes, t))
        return false;

    int16_t samples = 0;
    uint8_t channels = 0, audioFlag = 0;
    if (! fields.readInt16 (samples, t) || samples < 0 || ! fields.readUint8 (channels, t)
        || ! fields.readUint8 (audioFlag, t) || audioFlag > 1)
        return false;

    numSamples = samples;
    numChannels = channels;
    hasAudio = audioFlag == 1;

    // A message with 0 channels and 64 samples still gives a 1 x 64 buffer.
    const int bufferChannels = juce::jmax (1, numChannels);
    if (buffer.getNumChannels() != bufferChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (bufferChannels, numSamples, false, true, true);

    if (hasAudio)
    {
        if (! BridgeAudio::receive (fields, buffer, numChannels, numSamples, t))
            return false;
    }
    else if (! buffer.hasBeenCleared())
    {
        // Without this the samples of an earlier block would be processed again as input.
        buffer.clear();
    }

    int16_t midiSize = 0;
    if (! fields.readInt16 (midiSize, t) || midiSize < 0)
        return false;
    midiBytes.resize ((size_t) midiSize);
    // The check comes before addTo, which walks the bytes by the lengths stored in them.
    if (! fields.readField (midiBytes.data(), midiBytes.size(), t)
        || ! MidiEventBytes::isValid (midiBytes.data(), midiBytes.size()))
        return false;
    MidiEventBytes { midiBytes.data(), midiBytes.size() }.addTo (midi, 0, numSamples);

    uint8_t playing = 0;
    if (! fields.readFloat64 (bpm, t) || ! fields.readFloat64 (ppqPosition, t) || ! fields.readUint8 (playing, t))
        return false;
    // Any value but 0 means playing, while the audio flag above must be 0 or 1.
    isPlaying = playing != 0;
    return true;
}

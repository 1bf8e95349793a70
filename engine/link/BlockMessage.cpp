/*
 * Converts audio blocks and their replies to link bytes and back. In each struct write and read go
 * through the fields in the same order and wireSize adds up the same parts, so a change to one has
 * to be made in all three. Writing takes samples straight from a caller's buffer; reading only
 * keeps a pointer into the received bytes, from which copyChannel later copies one channel at a
 * time.
 */
#include "BlockMessage.h"
#include "wire/LinkBytes.h"

#include <cstring>

static_assert (sizeof (float) == 4, "samples travel as float32");

namespace
{
    void writeAudio (LinkWriter& w, const juce::AudioBuffer<float>* buffer, int numChannels, int start, int numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            // A missing buffer or channel still fills its place with zeros, so the byte count
            // stays what audioSize tells the reader to expect.
            if (buffer != nullptr && c < buffer->getNumChannels())
            {
                auto* src = buffer->getReadPointer (c, start);
               #if JUCE_LITTLE_ENDIAN
                // The wire is little-endian float32, which is what the samples already are in memory.
                w.writeBytes (src, (size_t) numSamples * 4);
               #else
                for (int i = 0; i < numSamples; ++i)
                    w.writeFloat32 (src[i]);
               #endif
            }
            else
            {
                w.writeZeros ((size_t) numSamples * 4);
            }
        }
    }

    void readChannel (const uint8_t* audio, int c, int numSamples, float* dest)
    {
        // Channels lie one after another: with 512 samples, channel 1 starts at byte 2048.
        const auto* src = audio + (size_t) c * (size_t) numSamples * 4;
       #if JUCE_LITTLE_ENDIAN
        // Copied bytewise because the received bytes need not be aligned for float.
        std::memcpy (dest, src, (size_t) numSamples * 4);
       #else
        LinkReader r (src, (size_t) numSamples * 4);
        for (int i = 0; i < numSamples; ++i)
            dest[i] = r.readFloat32();
       #endif
    }

    size_t audioSize (int numChannels, int numSamples)   { return (size_t) numChannels * (size_t) numSamples * 4; }
}

float BlockMessage::peakOf (const juce::AudioBuffer<float>& buffer, int channels, int start, int samples)
{
    float peak = 0;
    for (int c = 0; c < juce::jmin (channels, buffer.getNumChannels()); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, start, samples));
    return peak;
}

void BlockMessage::setInput (const juce::AudioBuffer<float>& buffer, int channels, int start, int samples)
{
    // The limits are those of the wire types, uint8 for channels and int16 for samples.
    numChannels = (uint8_t) juce::jlimit (0, 255, channels);
    numSamples = (int16_t) juce::jlimit (0, maxSamples, samples);
    // Only the address is kept, so the buffer must live, with its samples unchanged, until write
    // has run.
    input = &buffer;
    inputStart = start;

    const auto peak = peakOf (buffer, numChannels, start, numSamples);
    hasAudio = numSamples > 0 && (peak > 0 || std::isnan (peak));
}

void BlockMessage::write (LinkWriter& w) const
{
    w.writeInt16 (windowXRequest);
    w.writeInt16 (windowYRequest);
    changes.write (w);
    w.writeInt16 (numSamples);
    w.writeUint8 (numChannels);
    w.writeUint8 (hasAudio ? 1 : 0);
    if (hasAudio)
        writeAudio (w, input, numChannels, inputStart, numSamples);
    midi.write (w);
    position.write (w);
}

bool BlockMessage::read (LinkReader& r)
{
    // Drops a host buffer left from an earlier use as a message to write.
    input = nullptr;
    windowXRequest = r.readInt16();
    windowYRequest = r.readInt16();

    if (! changes.read (r))
        return false;

    numSamples = r.readInt16();
    numChannels = r.readUint8();
    auto audioFlag = r.readUint8();
    // A negative count has to be refused before audioSize, where the cast to size_t would make it
    // enormous.
    if (r.hasFailed() || numSamples < 0)
        return false;

    hasAudio = audioFlag == 1;
    audioBytes = nullptr;
    if (hasAudio && (audioBytes = r.take (audioSize (numChannels, numSamples))) == nullptr)
        return false;

    // Bytes left over mean the two ends disagree about the layout, so they fail the message.
    return midi.read (r) && position.read (r) && r.getRemaining() == 0;
}

void BlockMessage::copyChannel (int c, float* dest) const
{
    if (audioBytes != nullptr)
        readChannel (audioBytes, c, numSamples, dest);
    else
        std::fill (dest, dest + numSamples, 0.0f);
}

size_t BlockMessage::wireSize (int channels, int samples, bool withAudio, int numChanges, size_t numMidiBytes)
{
    // The first 4 is the two window requests, the second the sample count, channel count and audio
    // flag; the 2 goes with the MIDI bytes. Two channels of 512 samples add 4096 bytes of audio.
    return 4 + ParamChangeList::wireSize (numChanges) + 4 + (withAudio ? audioSize (channels, samples) : 0)
         + 2 + numMidiBytes + HostPositionRecord::wireSize;
}

//==============================================================================
void BlockReply::write (LinkWriter& w) const
{
    midi.write (w);
    // Unlike a block message, a reply has no silence flag: the audio travels in full, as zeros
    // when output is null.
    writeAudio (w, output, numChannels, 0, numSamples);
    changes.write (w);
    w.writeInt16 (flags);
    w.writeInt16 (windowX);
    w.writeInt16 (windowY);
}

bool BlockReply::read (LinkReader& r)
{
    output = nullptr;
    if (! midi.read (r))
        return false;

    numChannels = juce::jmax (0, numChannels);
    numSamples = juce::jmax (0, numSamples);
    // The size comes from the caller's numChannels and numSamples; values other than those of the
    // block answered would make the changes be read from the wrong place.
    audioBytes = r.take (audioSize (numChannels, numSamples));
    if (audioBytes == nullptr || ! changes.read (r))
        return false;

    flags = r.readInt16();
    windowX = r.readInt16();
    windowY = r.readInt16();
    return ! r.hasFailed() && r.getRemaining() == 0;
}

// Call only after a successful read, since there is no silent fallback here.
void BlockReply::copyChannel (int c, float* dest) const   { readChannel (audioBytes, c, numSamples, dest); }

size_t BlockReply::wireSize (int channels, int samples, int numChanges, size_t numMidiBytes)
{
    // The 6 is flags, windowX and windowY, two bytes each.
    return 2 + numMidiBytes + audioSize (channels, samples) + ParamChangeList::wireSize (numChanges) + 6;
}

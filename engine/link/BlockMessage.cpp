#include "BlockMessage.h"
#include "LinkBytes.h"
#include "MidiEventBytes.h"

#include <cstring>

static_assert (sizeof (float) == 4, "samples travel as float32");

namespace
{
    void writeAudio (LinkWriter& w, const juce::AudioBuffer<float>& buffer, int numChannels, int start, int numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            if (c < buffer.getNumChannels())
            {
                auto* src = buffer.getReadPointer (c, start);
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
        const auto* src = audio + (size_t) c * (size_t) numSamples * 4;
       #if JUCE_LITTLE_ENDIAN
        std::memcpy (dest, src, (size_t) numSamples * 4);
       #else
        LinkReader r (src, (size_t) numSamples * 4);
        for (int i = 0; i < numSamples; ++i)
            dest[i] = r.readFloat32();
       #endif
    }

    EngineParamChange changeAt (const uint8_t* bytes, int i)
    {
        LinkReader r (bytes + (size_t) i * EngineParamChange::wireSize, EngineParamChange::wireSize);
        EngineParamChange c;
        c.read (r);
        return c;
    }

    void writeChanges (LinkWriter& w, const EngineParamChange* changes, int numChanges)
    {
        numChanges = juce::jlimit (0, BlockMessage::maxChanges, numChanges);
        w.writeInt16 ((int16_t) numChanges);
        for (int i = 0; i < numChanges; ++i)
            changes[i].write (w);
    }

    /** Reads an int16 byte count and that many bytes of well-formed MIDI events. */
    bool takeMidi (LinkReader& r, const uint8_t*& midi, size_t& numMidi)
    {
        auto count = r.readInt16();
        if (r.hasFailed() || count < 0)
            return false;

        numMidi = (size_t) count;
        midi = r.take (numMidi);
        return midi != nullptr && MidiEventBytes::isValid (midi, numMidi);
    }

    /** Reads an int16 count of fixed-size records and returns a view of them, or nullptr on failure. */
    const uint8_t* takeRecords (LinkReader& r, size_t recordSize, int& count)
    {
        count = r.readInt16();
        if (r.hasFailed() || count < 0)
            return nullptr;
        return r.take ((size_t) count * recordSize);
    }
}

void BlockMessage::write (LinkWriter& w, int16_t windowX, int16_t windowY,
                          const EngineParamChange* changes, int numChanges,
                          const juce::AudioBuffer<float>& input, int numChannels, int startSample, int numSamples,
                          const uint8_t* midi, size_t numMidi, const HostPositionRecord& position)
{
    numChannels = juce::jlimit (0, 255, numChannels);
    numSamples = juce::jlimit (0, maxSamples, numSamples);
    numMidi = juce::jmin (numMidi, maxMidiBytes);

    w.writeInt16 (windowX);
    w.writeInt16 (windowY);
    writeChanges (w, changes, numChanges);
    w.writeInt16 ((int16_t) numSamples);
    w.writeUint8 ((uint8_t) numChannels);

    float peak = 0;
    for (int c = 0; c < juce::jmin (numChannels, input.getNumChannels()); ++c)
        peak = juce::jmax (peak, input.getMagnitude (c, startSample, numSamples));

    // A NaN input counts as audio too: the engine should see what the host sent.
    const bool audio = numSamples > 0 && (peak > 0 || std::isnan (peak));
    w.writeUint8 (audio ? 1 : 0);
    if (audio)
        writeAudio (w, input, numChannels, startSample, numSamples);

    w.writeInt16 ((int16_t) numMidi);
    w.writeBytes (midi, numMidi);
    position.write (w);
}

bool BlockMessage::parse (const uint8_t* bytes, size_t numBytes)
{
    LinkReader r (bytes, numBytes);
    windowXRequest = r.readInt16();
    windowYRequest = r.readInt16();

    changeBytes = takeRecords (r, EngineParamChange::wireSize, numChanges);
    if (changeBytes == nullptr)
        return false;

    numSamples = r.readInt16();
    numChannels = r.readUint8();
    auto audioFlag = r.readUint8();
    if (r.hasFailed() || numSamples < 0)
        return false;

    hasAudio = audioFlag == 1;
    audioBytes = nullptr;
    if (hasAudio && (audioBytes = r.take ((size_t) numChannels * (size_t) numSamples * 4)) == nullptr)
        return false;

    if (! takeMidi (r, midiBytes, numMidiBytes))
        return false;

    return position.read (r) && r.getRemaining() == 0;
}

EngineParamChange BlockMessage::getChange (int i) const   { return changeAt (changeBytes, i); }

void BlockMessage::copyChannel (int c, float* dest) const
{
    if (audioBytes != nullptr)
        readChannel (audioBytes, c, numSamples, dest);
    else
        std::fill (dest, dest + numSamples, 0.0f);
}

//==============================================================================
void BlockReply::write (LinkWriter& w, const uint8_t* midi, size_t numMidi,
                        const juce::AudioBuffer<float>& output, int numChannels, int numSamples,
                        const EngineParamChange* changes, int numChanges,
                        int16_t flags, int16_t windowX, int16_t windowY)
{
    numMidi = juce::jmin (numMidi, BlockMessage::maxMidiBytes);
    w.writeInt16 ((int16_t) numMidi);
    w.writeBytes (midi, numMidi);
    writeAudio (w, output, numChannels, 0, numSamples);
    writeChanges (w, changes, numChanges);
    w.writeInt16 (flags);
    w.writeInt16 (windowX);
    w.writeInt16 (windowY);
}

bool BlockReply::parse (const uint8_t* bytes, size_t numBytes, int channels, int samples)
{
    LinkReader r (bytes, numBytes);
    if (! takeMidi (r, midiBytes, numMidiBytes))
        return false;

    numChannels = juce::jmax (0, channels);
    numSamples = juce::jmax (0, samples);
    audioBytes = r.take ((size_t) numChannels * (size_t) numSamples * 4);
    if (audioBytes == nullptr)
        return false;

    changeBytes = takeRecords (r, EngineParamChange::wireSize, numChanges);
    if (changeBytes == nullptr)
        return false;

    flags = r.readInt16();
    windowX = r.readInt16();
    windowY = r.readInt16();
    return ! r.hasFailed() && r.getRemaining() == 0;
}

EngineParamChange BlockReply::getChange (int i) const   { return changeAt (changeBytes, i); }

void BlockReply::copyChannel (int c, float* dest) const   { readChannel (audioBytes, c, numSamples, dest); }

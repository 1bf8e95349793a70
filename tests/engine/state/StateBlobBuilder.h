// StateBlobBuilder: writes state blobs field by field, for versions and damage the writer never produces.
#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

/** Writes a blob as a given version holds it: fields a version lacks are left out (the 'A' frequency below
    8, the zone switches below 6, the effect type below 4, the effects below 2). Each call appends its
    fields; bytes() gives the blob so far. */
class StateBlobBuilder
{
public:
    explicit StateBlobBuilder (int blobVersion, float aFrequency = 432.0f, const char* tag = "Mirvo TQ");

    StateBlobBuilder& bank (int programCount, int currentProgram, int editorPage);
    StateBlobBuilder& oneProgram();
    StateBlobBuilder& program (const juce::String& tag, const juce::String& name);
    /** Zone tag, wavebank names "B<z>0" to "B<z>3", the switches, then valueCount values of value. */
    StateBlobBuilder& zone (int z, std::array<bool, 3> switches, juce::int64 valueCount, float value);
    /** Zone tag, wavebank names, all switches on, then exactly these values. */
    StateBlobBuilder& zone (int z, const std::vector<float>& values);
    StateBlobBuilder& count (juce::int64 n);   // an effect, layer or step count
    StateBlobBuilder& effect (const juce::String& identifier, const juce::String& name, const juce::String& type,
                              const juce::MemoryBlock& state, float on, float dryMix, juce::int64 program);
    /** Layer tag "Sq<j>:", kind, the thirteen values (all value, mergeType as given), then the step count. */
    StateBlobBuilder& layer (int j, bool isStatic, float value, float mergeType, juce::int64 stepCount);
    StateBlobBuilder& step (int k, float value);
    StateBlobBuilder& remoteCodes (const std::vector<int>& codes);
    StateBlobBuilder& end (const char* endTag = "END");

    StateBlobBuilder& raw (const juce::String& text)   { out.writeString (text); return *this; }
    StateBlobBuilder& rawInt (int value)               { out.writeInt (value); return *this; }
    StateBlobBuilder& rawInt64 (juce::int64 value)     { out.writeInt64 (value); return *this; }
    StateBlobBuilder& rawFloat (float value)           { out.writeFloat (value); return *this; }
    StateBlobBuilder& rawBytes (const char* bytes, size_t size)   { out.write (bytes, size); return *this; }

    /** A zone of simpleProgram: switches {false, true, false}, 256 values of 0.25, no effects, no layers. */
    StateBlobBuilder& emptyZone (int z);
    /** A program tag and name and four empty zones. */
    StateBlobBuilder& simpleProgram (const juce::String& tag, const juce::String& name);

    juce::MemoryBlock bytes();

    const int version;

private:
    juce::MemoryOutputStream out;
};

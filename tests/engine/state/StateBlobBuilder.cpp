/*
 * Builds state blobs in memory for tests, one group of fields per call, all appended to a single
 * stream. The constructor writes the tag and the version, and that version then decides which
 * fields the later calls leave out. Neither the order of the calls nor the agreement between a
 * count and what follows it is checked, so the caller is responsible for the layout and can
 * describe a damaged blob as easily as a sound one. Calls return the builder and can be chained
 * until bytes() hands out the result.
 */
#include "StateBlobBuilder.h"

StateBlobBuilder::StateBlobBuilder (int blobVersion, float aFrequency, const char* tag) : version (blobVersion)
{
    out.writeString (tag);
    out.writeInt (version);
    if (version >= 8)
        out.writeFloat (aFrequency);
}

StateBlobBuilder& StateBlobBuilder::bank (int programCount, int currentProgram, int editorPage)
{
    out.writeInt (programCount);
    out.writeInt (currentProgram);
    out.writeInt (editorPage);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::oneProgram()
{
    out.writeInt (0x70727374);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::program (const juce::String& tag, const juce::String& name)
{
    out.writeString (tag);
    out.writeString (name);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::zone (int z, std::array<bool, 3> switches, juce::int64 valueCount, float value)
{
    out.writeString ("Z" + juce::String (z));
    for (int s = 0; s < 4; ++s)
        out.writeString ("B" + juce::String (z) + juce::String (s));
    if (version >= 6)
        for (bool on : switches)
            out.writeBool (on);
    // The count is written as given, even if it is negative; the loop then adds no values.
    out.writeInt64 (valueCount);
    for (juce::int64 k = 0; k < valueCount; ++k)
        out.writeFloat (value);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::zone (int z, const std::vector<float>& values)
{
    zone (z, { true, true, true }, 0, 0.0f);
    // The other overload ends with a 64-bit count of 0, which takes eight bytes. Stepping back
    // over it lets the real count take its place: three values give a count of 3 and then 12 bytes
    // of floats.
    out.setPosition (out.getPosition() - 8);   // the count of none, written again
    out.writeInt64 ((juce::int64) values.size());
    for (float value : values)
        out.writeFloat (value);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::count (juce::int64 n)
{
    out.writeInt64 (n);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::effect (const juce::String& identifier, const juce::String& name,
                                            const juce::String& type, const juce::MemoryBlock& state, float on,
                                            float dryMix, juce::int64 program)
{
    out.writeString (identifier);
    out.writeString (name);
    if (version >= 4)
        out.writeString (type);
    // The state goes out as bare bytes, so its size has to come first for a reader to know where
    // it ends.
    out.writeInt64 ((juce::int64) state.getSize());
    out << state;
    out.writeFloat (on);
    out.writeFloat (dryMix);
    out.writeInt64 (program);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::layer (int j, bool isStatic, float value, float mergeType, juce::int64 stepCount)
{
    out.writeString ("Sq" + juce::String (j) + ":");
    out.writeBool (isStatic);
    for (int v = 0; v < 13; ++v)
        out.writeFloat (v == 11 ? mergeType : value);   // the twelfth is the merge type
    // Only announces the steps; the caller adds them with step(), and may add fewer or more.
    out.writeInt64 (stepCount);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::step (int k, float value)
{
    out.writeString ("St" + juce::String (k) + ":");
    for (int v = 0; v < 8; ++v)
        out.writeFloat (value);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::remoteCodes (const std::vector<int>& codes)
{
    out.writeInt64 ((juce::int64) codes.size());
    for (int code : codes)
        out.writeInt (code);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::end (const char* endTag)
{
    out.writeString (endTag);
    return *this;
}

StateBlobBuilder& StateBlobBuilder::emptyZone (int z)
{
    zone (z, { false, true, false }, 256, 0.25f);
    // From version 2 on, two counts follow the zone, effects and then layers. A version 1 blob has
    // the layer count alone.
    if (version >= 2)
        count (0);
    return count (0);
}

StateBlobBuilder& StateBlobBuilder::simpleProgram (const juce::String& tag, const juce::String& name)
{
    program (tag, name);
    for (int z = 0; z < 4; ++z)
        emptyZone (z);
    return *this;
}

juce::MemoryBlock StateBlobBuilder::bytes()
{
    // The stream is not emptied, so later calls append behind these bytes and a second call
    // returns the longer blob.
    out.flush();
    return out.getMemoryBlock();
}

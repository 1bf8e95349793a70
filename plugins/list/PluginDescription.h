#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mirvo
{

/** One plug-in type, as the engine, the scanner and the bridge all describe it: JUCE's description fields
    plus the engine's own (menu flags, bitness, MIDI, program and parameter data).

    Its "PLUGIN" element is the one stored form of a description: the plug-in list file, the scanner's result
    files and effect slots all use createXml / loadFromXml.
*/
struct PluginDescription
{
    juce::String name;
    juce::String descriptiveName;
    juce::String pluginFormatName;
    juce::String category;
    juce::String manufacturerName;
    juce::String version;
    juce::String fileOrIdentifier;
    juce::Time lastFileModTime;
    juce::Time lastInfoUpdateTime;
    int uid = 0;
    bool isInstrument = false;
    int numInputChannels = 0;
    int numOutputChannels = 0;
    bool hasSharedContainer = false;

    bool active = true;
    bool topOfList = false;
    bool is32Bits = false;
    bool dontBridge = false;
    bool midiIN = false;
    bool midiOUT = false;
    int numPrograms = 1;
    int numParameters = 1;
    juce::String customName;
    juce::String shortCustomName;
    juce::String extraFolder;
    juce::StringArray programNames;
    juce::StringArray parameterNames;
    juce::String possibleLayouts;
    double tailLen = 0.0;

    /** Same file (case-sensitive) and same uid; nothing else counts. */
    bool isDuplicateOf (const PluginDescription& other) const noexcept;

    /** format + "-" + name + "-" + hex(hash of file) + "-" + hex(uid). */
    juce::String createIdentifierString() const;

    /** True when the text ends with this description's hash and uid parts (ignoring case): a renamed plug-in
        still matches. */
    bool matchesIdentifierString (const juce::String& identifier) const;

    std::unique_ptr<juce::XmlElement> createXml() const;

    /** False (and nothing changes) unless the element is a "PLUGIN"; otherwise every field is assigned,
        missing attributes giving the defaults. */
    bool loadFromXml (const juce::XmlElement& xml);

    /** The uid becomes JUCE's deprecatedUid; the extra fields take their defaults. */
    static PluginDescription fromJuce (const juce::PluginDescription& juceDescription);

    /** Sets both of JUCE's ids to uid, so JUCE's VST2 and VST3 creation find the plug-in again. */
    juce::PluginDescription toJuce() const;

    /** h = h * 31 + c over the text's code points, modulo 2^32. */
    static juce::uint32 textHash (const juce::String& text) noexcept;

    /** Lower-case hexadecimal of the value taken as unsigned 32-bit, no leading zeros. */
    static juce::String toHex32 (int value);

    bool operator== (const PluginDescription& other) const;
    bool operator!= (const PluginDescription& other) const { return ! operator== (other); }
};

} // namespace mirvo

/*
 * Converts plug-in descriptions between the engine's own struct, its stored XML element and JUCE's
 * struct, and gives each a text identifier. createXml and loadFromXml mirror each other attribute
 * by attribute, with name lists joined into one text by line feeds and split again on loading. The
 * identifier ends with a hash of the file path and the uid, both in hexadecimal, and matching
 * looks at just those two parts.
 */
#include "PluginDescription.h"

namespace mirvo
{

namespace
{
    const juce::String joinLines (const juce::StringArray& items)
    {
        return items.joinIntoString ("\n");
    }

    // Lines end at LF, CR+LF or a lone CR; an empty text holds no lines.
    juce::StringArray splitLines (const juce::String& text)
    {
        juce::StringArray lines;

        if (text.isEmpty())
            return lines;

        auto p = text.getCharPointer();
        auto start = p;

        for (;;)
        {
            auto here = p;
            auto c = p.getAndAdvance();

            if (c == 0 || c == '\n' || c == '\r')
            {
                // The terminating null closes a line too, so a text that ends in a line break
                // yields a last empty entry: the names "A" and "" are joined as A, LF and come
                // back as two names.
                lines.add (juce::String (start, here));

                if (c == 0)
                    break;

                // In A, CR, LF, B the LF is stepped over here, which gives two lines and no empty
                // one between them.
                if (c == '\r' && *p == '\n')
                    ++p;

                start = p;
            }
        }

        return lines;
    }
}

bool PluginDescription::isDuplicateOf (const PluginDescription& other) const noexcept
{
    return fileOrIdentifier == other.fileOrIdentifier && uid == other.uid;
}

juce::uint32 PluginDescription::textHash (const juce::String& text) noexcept
{
    // Unsigned arithmetic wraps by definition, so long paths are fine. For "ab": 0 * 31 + 97 = 97,
    // then 97 * 31 + 98 = 3105, which is c21 in hexadecimal. Stored identifiers depend on this
    // result, so the formula must not change.
    juce::uint32 h = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = h * 31u + (juce::uint32) p.getAndAdvance();

    return h;
}

juce::String PluginDescription::toHex32 (int value)
{
    // The cast to 32 bits comes before the widening: -1 gives "ffffffff", where widening it
    // directly would give sixteen digits.
    return juce::String::toHexString ((juce::int64) (juce::uint32) value);
}

juce::String PluginDescription::createIdentifierString() const
{
    // Format "VST3", name "Echo", file "ab" and uid 255 give "VST3-Echo-c21-ff".
    return pluginFormatName + "-" + name + "-" + toHex32 ((int) textHash (fileOrIdentifier)) + "-" + toHex32 (uid);
}

bool PluginDescription::matchesIdentifierString (const juce::String& identifier) const
{
    // The leading "-" makes the whole hash part count: "-c21-ff" is not found at the end of
    // "VST3-Echo-1c21-ff". Dashes inside the name do no harm, as the front is not looked at.
    return identifier.endsWithIgnoreCase ("-" + toHex32 ((int) textHash (fileOrIdentifier)) + "-" + toHex32 (uid));
}

std::unique_ptr<juce::XmlElement> PluginDescription::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("PLUGIN");

    // The order of the setAttribute calls is the order in the file.
    e->setAttribute ("name", name);

    // Left out when equal to the name; loadFromXml then falls back to the name.
    if (descriptiveName != name)
        e->setAttribute ("descriptiveName", descriptiveName);

    e->setAttribute ("format", pluginFormatName);
    e->setAttribute ("category", category);
    e->setAttribute ("manufacturer", manufacturerName);
    e->setAttribute ("version", version);
    e->setAttribute ("file", fileOrIdentifier);
    e->setAttribute ("uid", toHex32 (uid));
    e->setAttribute ("isInstrument", isInstrument);
    // Times are stored as hexadecimal milliseconds since 1970, so 1000 ms is written as "3e8".
    e->setAttribute ("fileTime", juce::String::toHexString (lastFileModTime.toMilliseconds()));
    e->setAttribute ("infoUpdateTime", juce::String::toHexString (lastInfoUpdateTime.toMilliseconds()));
    e->setAttribute ("numInputs", numInputChannels);
    e->setAttribute ("numOutputs", numOutputChannels);
    e->setAttribute ("isShell", hasSharedContainer);
    e->setAttribute ("active", active);
    e->setAttribute ("topOfList", topOfList);
    e->setAttribute ("is32Bits", is32Bits);
    e->setAttribute ("dontBridge", dontBridge);
    e->setAttribute ("numPrograms", numPrograms);
    e->setAttribute ("numParameters", numParameters);
    e->setAttribute ("customName", customName);
    e->setAttribute ("shortCustomName", shortCustomName);
    e->setAttribute ("extraFolder", extraFolder);
    e->setAttribute ("midiIN", midiIN);
    e->setAttribute ("midiOUT", midiOUT);
    e->setAttribute ("programNames", joinLines (programNames));
    e->setAttribute ("parameterNames", joinLines (parameterNames));
    e->setAttribute ("possibleLayouts", possibleLayouts);
    e->setAttribute ("tailLen", tailLen);
    return e;
}

bool PluginDescription::loadFromXml (const juce::XmlElement& xml)
{
    if (! xml.hasTagName ("PLUGIN"))
        return false;

    // Filled apart and moved into place at the end, so this object changes in one step.
    PluginDescription d;
    d.name = xml.getStringAttribute ("name");
    // The name is the fallback here, so it has to be read first.
    d.descriptiveName = xml.getStringAttribute ("descriptiveName", d.name);
    d.pluginFormatName = xml.getStringAttribute ("format");
    d.category = xml.getStringAttribute ("category");
    d.manufacturerName = xml.getStringAttribute ("manufacturer");
    d.version = xml.getStringAttribute ("version");
    d.fileOrIdentifier = xml.getStringAttribute ("file");
    // Reads the bit pattern back: "ffffffff" becomes -1 again, as toHex32 wrote it.
    d.uid = xml.getStringAttribute ("uid").getHexValue32();
    d.isInstrument = xml.getBoolAttribute ("isInstrument", false);
    d.lastFileModTime = juce::Time (xml.getStringAttribute ("fileTime").getHexValue64());
    d.lastInfoUpdateTime = juce::Time (xml.getStringAttribute ("infoUpdateTime").getHexValue64());
    d.numInputChannels = xml.getIntAttribute ("numInputs", 0);
    d.numOutputChannels = xml.getIntAttribute ("numOutputs", 0);
    d.hasSharedContainer = xml.getBoolAttribute ("isShell", false);
    // Missing means true here, unlike the other flags, in step with the field's initial value.
    d.active = xml.getBoolAttribute ("active", true);
    d.topOfList = xml.getBoolAttribute ("topOfList", false);
    d.is32Bits = xml.getBoolAttribute ("is32Bits", false);
    d.dontBridge = xml.getBoolAttribute ("dontBridge", false);
    d.numPrograms = xml.getIntAttribute ("numPrograms", 1);
    d.numParameters = xml.getIntAttribute ("numParameters", 1);
    d.customName = xml.getStringAttribute ("customName");
    d.shortCustomName = xml.getStringAttribute ("shortCustomName");
    d.extraFolder = xml.getStringAttribute ("extraFolder");
    d.midiIN = xml.getBoolAttribute ("midiIN", false);
    d.midiOUT = xml.getBoolAttribute ("midiOUT", false);
    d.programNames = splitLines (xml.getStringAttribute ("programNames"));
    d.parameterNames = splitLines (xml.getStringAttribute ("parameterNames"));
    d.possibleLayouts = xml.getStringAttribute ("possibleLayouts");
    d.tailLen = xml.getDoubleAttribute ("tailLen", 0.0);
    *this = std::move (d);
    return true;
}

PluginDescription PluginDescription::fromJuce (const juce::PluginDescription& j)
{
    PluginDescription d;
    d.name = j.name;
    d.descriptiveName = j.descriptiveName;
    d.pluginFormatName = j.pluginFormatName;
    d.category = j.category;
    d.manufacturerName = j.manufacturerName;
    d.version = j.version;
    d.fileOrIdentifier = j.fileOrIdentifier;
    d.lastFileModTime = j.lastFileModTime;
    d.lastInfoUpdateTime = j.lastInfoUpdateTime;
    // JUCE's uniqueId is not carried over.
    d.uid = j.deprecatedUid;
    d.isInstrument = j.isInstrument;
    d.numInputChannels = j.numInputChannels;
    d.numOutputChannels = j.numOutputChannels;
    d.hasSharedContainer = j.hasSharedContainer;
    return d;
}

juce::PluginDescription PluginDescription::toJuce() const
{
    juce::PluginDescription j;
    j.name = name;
    j.descriptiveName = descriptiveName;
    j.pluginFormatName = pluginFormatName;
    j.category = category;
    j.manufacturerName = manufacturerName;
    j.version = version;
    j.fileOrIdentifier = fileOrIdentifier;
    j.lastFileModTime = lastFileModTime;
    j.lastInfoUpdateTime = lastInfoUpdateTime;
    j.deprecatedUid = uid;
    // The engine's extra fields have no place in JUCE's struct and are dropped. The uid survives
    // toJuce followed by fromJuce, because fromJuce reads deprecatedUid.
    j.uniqueId = uid;
    j.isInstrument = isInstrument;
    j.numInputChannels = numInputChannels;
    j.numOutputChannels = numOutputChannels;
    j.hasSharedContainer = hasSharedContainer;
    return j;
}

bool PluginDescription::operator== (const PluginDescription& o) const
{
    // Compares every field, unlike isDuplicateOf: two descriptions that differ only in active are
    // duplicates but not equal. A new field has to be added here as well as in createXml and
    // loadFromXml.
    return name == o.name && descriptiveName == o.descriptiveName && pluginFormatName == o.pluginFormatName
        && category == o.category && manufacturerName == o.manufacturerName && version == o.version
        && fileOrIdentifier == o.fileOrIdentifier && lastFileModTime == o.lastFileModTime
        && lastInfoUpdateTime == o.lastInfoUpdateTime && uid == o.uid && isInstrument == o.isInstrument
        && numInputChannels == o.numInputChannels && numOutputChannels == o.numOutputChannels
        && hasSharedContainer == o.hasSharedContainer && active == o.active && topOfList == o.topOfList
        && is32Bits == o.is32Bits && dontBridge == o.dontBridge && midiIN == o.midiIN && midiOUT == o.midiOUT
        && numPrograms == o.numPrograms && numParameters == o.numParameters && customName == o.customName
        && shortCustomName == o.shortCustomName && extraFolder == o.extraFolder
        && programNames == o.programNames && parameterNames == o.parameterNames
        && possibleLayouts == o.possibleLayouts && tailLen == o.tailLen;
}

} // namespace mirvo

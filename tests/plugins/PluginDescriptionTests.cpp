/*
 * Checks how a plug-in description becomes a PLUGIN element, is read back, compared, identified
 * and converted to and from JUCE's own type. Several tests go in a circle: createXml() writes the
 * element, read() parses its text again, and the two descriptions are compared. everyFieldSet()
 * supplies values away from the tested defaults, so that a lost or stale field shows up. The tests
 * share no state and can run in any order.
 */
#include "plugins/list/PluginDescription.h"

#include <gtest/gtest.h>

using mirvo::PluginDescription;

namespace
{
    // The values are hard on the XML: manufacturer and file hold &, <, > and quotes that need
    // escaping, and one parameter name is empty. active is false because its default is true; left
    // at true, a lost attribute would go unnoticed.
    PluginDescription everyFieldSet()
    {
        PluginDescription d;
        d.name = "Echo";
        d.descriptiveName = "Echo Deluxe";
        d.pluginFormatName = "VST";
        d.category = "Reverb";
        d.manufacturerName = "Maker & Co <x>";
        d.version = "1.2.3";
        d.fileOrIdentifier = "/plugins/Echo \"1\".so";
        // The value needs more than 32 bits, so cutting it to an int on the way through the XML
        // would break the round trip.
        d.lastFileModTime = juce::Time ((juce::int64) 0x18c2b3a4f10);
        d.lastInfoUpdateTime = juce::Time ((juce::int64) 0x18c2b3a5000);
        d.uid = 0x6d646141;
        d.isInstrument = true;
        d.numInputChannels = 2;
        d.numOutputChannels = 6;
        d.hasSharedContainer = true;
        d.active = false;
        d.topOfList = true;
        d.is32Bits = true;
        d.dontBridge = true;
        d.midiIN = true;
        d.midiOUT = true;
        d.numPrograms = 16;
        d.numParameters = 42;
        d.customName = "My Echo";
        d.shortCustomName = "Ech";
        d.extraFolder = "Delays\\Long";
        d.programNames = { "A", "B" };
        d.parameterNames = { "Time", "", "Mix" };
        d.possibleLayouts = "{1,1},{2,2}";
        d.tailLen = 2.5;
        return d;
    }

    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));

        return names;
    }

    // The checks are EXPECT because gtest's fatal ASSERT cannot be used in a function that returns
    // a value. So null is tested again before the element is used, and text that does not parse
    // gives a default description.
    PluginDescription read (const juce::String& xmlText)
    {
        auto xml = juce::parseXML (xmlText);
        PluginDescription d;
        EXPECT_NE (xml, nullptr);

        if (xml != nullptr)
            EXPECT_TRUE (d.loadFromXml (*xml));

        return d;
    }
}

TEST (PluginDescription, DefaultsAreThoseOfAnUnscannedType)
{
    PluginDescription d;
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.numPrograms, 1);
    EXPECT_EQ (d.numParameters, 1);
    // Joined into one check, so a failure tells that a flag is set but not which one.
    EXPECT_FALSE (d.topOfList || d.is32Bits || d.dontBridge || d.midiIN || d.midiOUT || d.isInstrument);
    EXPECT_EQ (d.uid, 0);
    EXPECT_EQ (d.tailLen, 0.0);
}

TEST (PluginDescription, ElementHasEveryAttributeInFileOrderAndRoundTrips)
{
    auto d = everyFieldSet();
    auto xml = d.createXml();

    EXPECT_EQ (xml->getTagName(), "PLUGIN");
    // The exact string fixes the order as well as the names: adding, renaming or moving an
    // attribute fails here.
    EXPECT_EQ (attributeNames (*xml).joinIntoString (" "),
               "name descriptiveName format category manufacturer version file uid isInstrument fileTime "
               "infoUpdateTime numInputs numOutputs isShell active topOfList is32Bits dontBridge numPrograms "
               "numParameters customName shortCustomName extraFolder midiIN midiOUT programNames parameterNames "
               "possibleLayouts tailLen");
    EXPECT_EQ (xml->getStringAttribute ("uid"), "6d646141");
    EXPECT_EQ (xml->getStringAttribute ("fileTime"), "18c2b3a4f10");
    EXPECT_EQ (xml->getStringAttribute ("isInstrument"), "1");
    EXPECT_EQ (xml->getStringAttribute ("active"), "0");
    EXPECT_EQ (xml->getStringAttribute ("programNames"), "A\nB");
    // Names are joined with line feeds, so the empty second name shows as two in a row and is
    // found again when the text is split.
    EXPECT_EQ (xml->getStringAttribute ("parameterNames"), "Time\n\nMix");

    // Through text, as the list file and the result files carry it.
    EXPECT_EQ (read (xml->toString()), d);
}

TEST (PluginDescription, DescriptiveNameIsWrittenOnlyWhenItDiffers)
{
    PluginDescription d;
    d.name = d.descriptiveName = "Same";
    auto xml = d.createXml();
    EXPECT_FALSE (xml->hasAttribute ("descriptiveName"));
    // Without the attribute, the reader takes descriptiveName from name.
    EXPECT_EQ (read (xml->toString()).descriptiveName, "Same");

    d.descriptiveName = "same";   // differs in case only: still written
    EXPECT_TRUE (d.createXml()->hasAttribute ("descriptiveName"));
}

TEST (PluginDescription, EmptyAndZeroFieldsAreStillWritten)
{
    auto xml = PluginDescription().createXml();
    EXPECT_EQ (xml->getNumAttributes(), 28);   // all but descriptiveName (equal to the empty name)
    EXPECT_EQ (xml->getStringAttribute ("uid"), "0");
    EXPECT_EQ (xml->getStringAttribute ("programNames"), "");
    EXPECT_EQ (read (xml->toString()), PluginDescription());
}

TEST (PluginDescription, MissingAttributesGiveDefaultsNotPreviousValues)
{
    // Starts from a full description: a field that loadFromXml() left alone would keep its old
    // value and fail the comparison with expected.
    auto d = everyFieldSet();
    auto xml = juce::parseXML ("<PLUGIN name=\"Solo\" file=\"/x/solo.so\" top=\"1\"/>");
    ASSERT_TRUE (d.loadFromXml (*xml));

    PluginDescription expected;
    expected.name = expected.descriptiveName = "Solo";
    expected.fileOrIdentifier = "/x/solo.so";
    EXPECT_EQ (d, expected);   // "top" is no "topOfList"
}

TEST (PluginDescription, OtherElementsAreRefusedAndChangeNothing)
{
    auto d = everyFieldSet();
    auto xml = juce::parseXML ("<KNOWNPLUGINS name=\"x\"/>");
    EXPECT_FALSE (d.loadFromXml (*xml));
    // The tag has to be tested before a field is written: even name, which this element does
    // carry, keeps its old value.
    EXPECT_EQ (d, everyFieldSet());

    auto lower = juce::parseXML ("<plugin name=\"lower\"/>");   // the tag test ignores case
    EXPECT_TRUE (d.loadFromXml (*lower));
    EXPECT_EQ (d.name, "lower");
}

TEST (PluginDescription, NegativeUidIsEightHexDigitsAndReadsBack)
{
    PluginDescription d;
    d.uid = -2;
    auto xml = d.createXml();
    // The uid is written as its 32-bit pattern: -2 is 2^32 - 2, which is fffffffe. Reading must
    // bring all eight digits back into a signed int.
    EXPECT_EQ (xml->getStringAttribute ("uid"), "fffffffe");
    EXPECT_EQ (read (xml->toString()).uid, -2);
}

TEST (PluginDescription, NumbersAreReadWithTheFrameworkReaders)
{
    // Hexadecimal readers skip what is not a hex digit; missing numbers give their defaults.
    auto d = read ("<PLUGIN uid=\"0x6d-64 6141\" fileTime=\"#10\" numInputs=\"3\" tailLen=\"0.25\"/>");
    // The 0 before the x counts as a digit, while x, - and the blank are skipped. That leaves
    // 06d646141, the same number.
    EXPECT_EQ (d.uid, 0x6d646141);
    // Without its # the text is 10, which is 16 in hexadecimal.
    EXPECT_EQ (d.lastFileModTime.toMilliseconds(), 16);
    EXPECT_EQ (d.numInputChannels, 3);
    EXPECT_EQ (d.numPrograms, 1);
    EXPECT_EQ (d.tailLen, 0.25);
}

// After leading blanks, 1, t, T, y or Y means true and the other texts tried here mean false, "2"
// and " on" included.
TEST (PluginDescription, BooleansFollowTheFirstNonBlankCharacter)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = { { "1", true }, { "t", true }, { "T", true }, { "y", true }, { "Y", true },
                           { "  yes", true }, { "true", true }, { "0", false }, { "false", false },
                           { "no", false }, { "", false }, { "2", false }, { " on", false } };

    for (auto& c : cases)
    {
        auto d = read (juce::String ("<PLUGIN midiIN=\"") + c.text + "\" active=\"" + c.text + "\"/>");
        EXPECT_EQ (d.midiIN, c.expected) << c.text;
        // active is true by default, so its false cases show that an attribute which is present
        // but empty or unknown gives false, not the default. midiIN, false by default, does the
        // same for the true cases.
        EXPECT_EQ (d.active, c.expected) << c.text;
    }

    EXPECT_TRUE (read ("<PLUGIN/>").active);   // missing: the default
}

// A carriage return, a line feed and the pair of both each count as one break. Empty names between
// or after breaks are kept, so "A" with a line feed behind it gives two names, but an empty value
// gives no name at all.
TEST (PluginDescription, NameListsSplitAtAnyLineEnding)
{
    struct Case { const char* text; juce::StringArray expected; };
    const Case cases[] = { { "A&#10;B", { "A", "B" } },
                           { "A&#13;&#10;B", { "A", "B" } },
                           { "A&#13;B&#10;C", { "A", "B", "C" } },
                           { "A&#10;&#10;B", { "A", "", "B" } },
                           { "A&#10;", { "A", "" } },
                           { "", {} } };

    for (auto& c : cases)
    {
        auto d = read (juce::String ("<PLUGIN programNames=\"") + c.text + "\"/>");
        EXPECT_EQ (d.programNames, c.expected) << c.text;
        EXPECT_TRUE (d.parameterNames.isEmpty());
    }
}

TEST (PluginDescription, DuplicatesShareFileAndUidOnly)
{
    auto a = everyFieldSet();
    auto b = a;
    b.name = "Other name";
    b.pluginFormatName = "VST3";
    EXPECT_TRUE (a.isDuplicateOf (b));

    // The file is compared with its case, so the same path in capitals is another plug-in.
    b.fileOrIdentifier = a.fileOrIdentifier.toUpperCase();
    EXPECT_FALSE (a.isDuplicateOf (b));

    // A fresh copy, so that the uid is the only difference left.
    b = a;
    b.uid = a.uid + 1;
    EXPECT_FALSE (a.isDuplicateOf (b));
}

TEST (PluginDescription, IdentifierStringHashesTheFileByCodePoints)
{
    // Each step is h * 31 + code point: 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354.
    EXPECT_EQ (PluginDescription::textHash ("abc"), 96354u);
    EXPECT_EQ (PluginDescription::textHash (""), 0u);
    // Wraps modulo 2^32 and hashes code points, not UTF-8 bytes.
    EXPECT_EQ (PluginDescription::textHash (juce::String::charToString (0x20ac)), 0x20acu);
    // The lambda repeats the formula in unsigned 32-bit arithmetic, where C++ defines overflow as
    // wrapping. The 32 characters are enough to overflow it.
    EXPECT_EQ (PluginDescription::textHash ("/a/very/long/path/to/a/plugin.so"),
               [] { juce::uint32 h = 0; for (auto c : juce::String ("/a/very/long/path/to/a/plugin.so")) h = h * 31u + (juce::uint32) c; return h; }());

    PluginDescription d;
    d.pluginFormatName = "VST";
    d.name = "Echo";
    d.fileOrIdentifier = "abc";
    d.uid = -1;
    // Format, name, file hash and uid, the last two in hexadecimal: 96354 is 17862 and -1 is
    // ffffffff.
    EXPECT_EQ (d.createIdentifierString(), "VST-Echo-17862-ffffffff");
}

TEST (PluginDescription, IdentifierMatchesOnHashAndUidInAnyCase)
{
    PluginDescription d;
    d.pluginFormatName = "VST";
    d.name = "Echo";
    d.fileOrIdentifier = "abc";
    d.uid = 0x6d646141;

    EXPECT_TRUE (d.matchesIdentifierString (d.createIdentifierString()));
    // Format and name may differ from the description's own; the hash and the uid decide.
    EXPECT_TRUE (d.matchesIdentifierString ("VST3-Renamed Echo-17862-6D646141"));
    EXPECT_FALSE (d.matchesIdentifierString ("VST-Echo-17863-6d646141"));
    EXPECT_FALSE (d.matchesIdentifierString ("VST-Echo-17862-6d646142"));
    EXPECT_FALSE (d.matchesIdentifierString ("17862-6d646141"));   // the leading "-" belongs to the match
}

TEST (PluginDescription, ConvertsToAndFromJuceDescriptions)
{
    juce::PluginDescription j;
    j.name = "Synth";
    j.pluginFormatName = "VST3";
    j.fileOrIdentifier = "/p/Synth.vst3";
    // Two different ids show which one is used: uid is taken from deprecatedUid, and uniqueId is
    // dropped.
    j.deprecatedUid = 1234;
    j.uniqueId = 5678;
    j.isInstrument = true;
    j.numOutputChannels = 2;

    auto d = PluginDescription::fromJuce (j);
    EXPECT_EQ (d.uid, 1234);
    EXPECT_EQ (d.name, "Synth");
    EXPECT_TRUE (d.isInstrument);
    // JUCE's type has no active flag and no program count, so both keep their defaults.
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.numPrograms, 1);

    auto back = d.toJuce();
    EXPECT_EQ (back.deprecatedUid, 1234);
    // The single uid fills both ids, so the 5678 set above does not survive the way there and
    // back.
    EXPECT_EQ (back.uniqueId, 1234);
    EXPECT_EQ (back.fileOrIdentifier, j.fileOrIdentifier);
    EXPECT_EQ (back.numOutputChannels, 2);
}

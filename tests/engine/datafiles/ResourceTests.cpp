/*
 * Checks the embedded resources and the default plug-in list text. The list is followed from raw
 * text through path expansion and XML parsing into an MKnownPluginList, so a wrong line ending,
 * attribute or entry shows at the stage where it matters. The 32-bit text is not parsed but
 * compared with the 64-bit one, and path expansion is tested separately with characters that XML
 * has to escape.
 */
#include "MirvoResources.h"
#include "engine/datafiles/MDefaultListText.h"
#include "plugins/list/MKnownPluginList.h"

#include <gtest/gtest.h>

namespace
{
    // Unwraps the list: PROPERTIES, then the child whose name attribute is pluginList, then that
    // child's first element. The result is a deep copy because the parsed document is destroyed on
    // return. Unparsable text or a missing level gives null.
    std::unique_ptr<juce::XmlElement> knownPluginsOf (const juce::String& listText)
    {
        auto root = juce::parseXML (listText);
        if (root == nullptr || ! root->hasTagName ("PROPERTIES"))
            return {};
        auto* value = root->getChildByAttribute ("name", "pluginList");
        if (value == nullptr || value->getFirstChildElement() == nullptr)
            return {};
        return std::make_unique<juce::XmlElement> (*value->getFirstChildElement());
    }
}

TEST (EngineResources, AreFoundByTheirResourceNamesOnly)
{
    int size = -1;
    const char* logo = MirvoResources::getNamedResource ("Logo_png", size);
    ASSERT_NE (logo, nullptr);
    EXPECT_EQ (size, MirvoResources::Logo_pngSize);
    EXPECT_EQ (logo[size], 0) << "each resource is followed by a 0 byte";

    const auto image = juce::ImageFileFormat::loadFrom (logo, (size_t) size);
    EXPECT_EQ (image.getWidth(), 532);
    EXPECT_EQ (image.getHeight(), 530);
    EXPECT_TRUE (image.hasAlphaChannel());

    for (const char* wrong : { "Logo.png", "", "logo_png" })
    {
        // Starts at -1 so that the 0 expected below proves that a failed lookup writes the size
        // too.
        size = -1;
        EXPECT_EQ (MirvoResources::getNamedResource (wrong, size), nullptr) << wrong;
        EXPECT_EQ (size, 0);
    }
    EXPECT_STREQ (MirvoResources::getNamedResourceOriginalFilename ("Plugins_List_Mirvo_Engine_xml"),
                  "Plugins List Mirvo Engine.xml");
    EXPECT_STREQ (MirvoResources::getNamedResourceOriginalFilename ("Plugins_List_Mirvo_Engine_32_xml"),
                  "Plugins List Mirvo Engine 32.xml");
    EXPECT_EQ (MirvoResources::getNamedResourceOriginalFilename ("Logo.png"), nullptr);
}

TEST (DefaultPluginList, IsAPropertiesDocumentWithCrLfLines)
{
    const auto text = MDefaultListText::getDefaultListText (false);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"));
    // With every CRLF pair taken out, a remaining newline would be one without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<PLUGIN name=\"mdaAmbience\" descriptiveName=\"Ambience\" active=\"1\" top=\"0\" "
                                "customName=\"mdaAmbience\" format=\"VST\" category=\"\" manufacturer=\"mda\" "
                                "version=\"V1.0.0.0\" file=\"{ENGINEPATH}Shared/VST Plugins 64/mdaAmbience.so\" "
                                "uid=\"6d646141\" isInstrument=\"0\" fileTime=\"0\" infoUpdateTime=\"0\" "
                                "numInputs=\"2\" numOutputs=\"2\" isShell=\"0\" is32Bits=\"0\" dontBridge=\"1\"/>"));
}

TEST (DefaultPluginList, ListsFortyTwoActiveEffectsAndFourInstruments)
{
    auto xml = knownPluginsOf (MDefaultListText::expandEnginePath (MDefaultListText::getDefaultListText (false), "/D/Data/"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 42);
    EXPECT_EQ (xml->getChildByName ("BLACKLISTED"), nullptr);

    MKnownPluginList list;
    list.recreateFromXml (*xml);
    // The same 42 after loading means no entry was dropped or merged; the 4 instruments are among
    // them, which leaves 38 effects.
    ASSERT_EQ (list.getNumTypes(), 42);

    juce::StringArray instruments;
    for (const auto& d : list.getTypes())
    {
        EXPECT_TRUE (d.active) << d.name;
        EXPECT_FALSE (d.topOfList) << d.name;
        EXPECT_TRUE (d.dontBridge) << d.name;
        EXPECT_FALSE (d.is32Bits) << d.name;
        EXPECT_EQ (d.fileOrIdentifier, "/D/Data/Shared/VST Plugins 64/" + d.name + ".so");
        if (d.isInstrument)
        {
            instruments.add (d.name);
            EXPECT_EQ (d.numInputChannels, 0);
            EXPECT_EQ (d.category, "Synth");
            EXPECT_EQ (d.version, "V1");
        }
    }
    instruments.sort (false);
    EXPECT_EQ (instruments.joinIntoString (","), "mdaDX10,mdaEPiano,mdaJX10,mdaPiano");

    const auto* echo = list.getTypeForFile ("/D/Data/Shared/VST Plugins 64/Aero Hall Echo.so");
    ASSERT_NE (echo, nullptr);
    EXPECT_EQ (echo->uid, (int) 0x4d235234);   // 'M#R4'
    EXPECT_EQ (echo->manufacturerName, "Mirvo Labs Co");
    EXPECT_EQ (echo->descriptiveName, "Orvel Echo");
    const auto* looplex = list.getTypeForFile ("/D/Data/Shared/VST Plugins 64/mdaLooplex.so");
    ASSERT_NE (looplex, nullptr);
    EXPECT_EQ (looplex->version, "V1");
    EXPECT_FALSE (looplex->isInstrument);
}

TEST (DefaultPluginList, ThirtyTwoBitListDiffersOnlyInFolderAndBitness)
{
    const auto list32 = MDefaultListText::getDefaultListText (true);
    // Mapping folder and bitness back to their 64-bit forms must give the 64-bit text exactly, so
    // any other difference fails.
    EXPECT_EQ (list32.replace ("Shared/VST Plugins 32/", "Shared/VST Plugins 64/").replace ("is32Bits=\"1\"", "is32Bits=\"0\""),
               MDefaultListText::getDefaultListText (false));
    // The mapping above would hide an entry still pointing to the 64-bit folder, so that is looked
    // for in the unmapped text.
    EXPECT_EQ (list32.indexOf ("VST Plugins 64"), -1);
}

TEST (DefaultPluginList, EnginePathIsReplacedInAnyCaseAndEscaped)
{
    const juce::String text = "<A file=\"{ENGINEPATH}x\" b=\"{enginePath}y\" c=\"{EnginePATH}z\"/>";
    // The folder name holds an ampersand, angle brackets and both quote marks. Inserted as they
    // are they would break the attribute; escaped, they parse back to the same path.
    const auto expanded = MDefaultListText::expandEnginePath (text, "/data/R&D <\"it's\">/");
    auto xml = juce::parseXML (expanded);
    ASSERT_NE (xml, nullptr) << expanded;
    EXPECT_EQ (xml->getStringAttribute ("file"), "/data/R&D <\"it's\">/x");
    EXPECT_EQ (xml->getStringAttribute ("b"), "/data/R&D <\"it's\">/y");
    EXPECT_EQ (xml->getStringAttribute ("c"), "/data/R&D <\"it's\">/z");
}

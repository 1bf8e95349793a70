// What the scanner program writes for each VST2 type, compared field by field with JUCE's in-process scan of
// the same file (the engine's scan when it runs no scanner) and with what each plug-in is known to be.
#include "ScannerFolder.h"
#include <sys/stat.h>
#include <unistd.h>

using mirvo::PluginDescription;

namespace
{
    // A VST2 unique id from its four characters.
    constexpr int id4 (const char (&c)[5])
    {
        return (int) (((unsigned) (unsigned char) c[0] << 24) | ((unsigned) (unsigned char) c[1] << 16)
                      | ((unsigned) (unsigned char) c[2] << 8) | (unsigned) (unsigned char) c[3]);
    }

    struct Known
    {
        const char* name;
        int uid;   // 0: the hash of the file's path
        bool isInstrument, isShell, midiIN, midiOUT;
        int numInputs, numOutputs, numPrograms, numParameters;
    };

    struct Row
    {
        juce::File file;
        std::vector<Known> types;   // in the order the scanner writes them
    };

    std::vector<Row> rows()
    {
        auto fx = [] (const char* name, int uid, int params) { return Known { name, uid, false, false, false, false, 2, 2, 1, params }; };
        std::vector<Row> table {
            { juce::File (MIRVO_LIMITER_PLUGIN), { fx ("pr_win64", id4 ("PrSL"), 3) } },
            { ScannerFolder::fixture ("Fixture Synth"), { { "Fixture Synth", id4 ("MfSy"), true, false, true, true, 0, 2, 3, 5 } } },
            { ScannerFolder::fixture ("Fixture Uid Zero"), { fx ("Fixture Uid Zero", 0, 1) } },
            { ScannerFolder::fixture ("Fixture Shell"),
              { { "Shell Member One", id4 ("MfS1"), false, true, false, false, 2, 2, 1, 4 },
                { "Shell Member Two", id4 ("MfS2"), false, true, true, false, 1, 2, 2, 6 },
                { "Shell Member Three", id4 ("MfS3"), true, true, true, true, 0, 4, 8, 2 } } },
        };
       #ifdef MIRVO_REVERB_DIR
        const juce::File reverbs (MIRVO_REVERB_DIR);
        table.push_back ({ reverbs.getChildFile ("Aero Hall Echo.so"), { fx ("Aero Hall Echo", id4 ("M#R4"), 12) } });
        table.push_back ({ reverbs.getChildFile ("Aero Hall Quad.so"), { fx ("Aero Hall Quad", id4 ("M#R3"), 13) } });
        table.push_back ({ reverbs.getChildFile ("Aero Hall Lite.so"), { fx ("Aero Hall Lite", id4 ("M#R2"), 4) } });
        table.push_back ({ reverbs.getChildFile ("Reverb DX Light.so"), { fx ("Reverb DX Light", id4 ("dxrl"), 5) } });
       #endif
        return table;
    }

    // The category texts the list keeps; JUCE's other texts ("Shell", "Unknown", ...) stand for none.
    juce::String listedCategory (const juce::String& juceCategory)
    {
        static const juce::StringArray listed { "Effect", "Synth", "Analysis", "Mastering", "Spacial", "Reverb",
                                                "Surround", "Restoration", "Tone generation" };
        return listed.contains (juceCategory) ? juceCategory : juce::String();
    }

    // Field by field, each named by the "PLUGIN" attribute that stores it.
    void expectSameFields (const PluginDescription& actual, const PluginDescription& expected)
    {
        const auto a = actual.createXml(), e = expected.createXml();

        for (int i = 0; i < e->getNumAttributes(); ++i)
            EXPECT_EQ (a->getStringAttribute (e->getAttributeName (i)), e->getAttributeValue (i)) << e->getAttributeName (i);

        EXPECT_EQ (a->getNumAttributes(), e->getNumAttributes());   // "descriptiveName" on one side only
    }

    // JUCE's in-process description, with the list's category texts, the scan's own time and the fields JUCE
    // does not describe as the plug-in is known to have them; the other extra fields keep their defaults.
    PluginDescription expectedFrom (const juce::PluginDescription& inProcess, const Known& known,
                                    const PluginDescription& scanned)
    {
        EXPECT_EQ (inProcess.uniqueId, inProcess.deprecatedUid);
        auto d = PluginDescription::fromJuce (inProcess);
        d.category = listedCategory (inProcess.category);
        d.lastInfoUpdateTime = scanned.lastInfoUpdateTime;
        d.midiIN = known.midiIN;
        d.midiOUT = known.midiOUT;
        d.numPrograms = known.numPrograms;
        d.numParameters = known.numParameters;
        return d;
    }

    // JUCE's description agrees with what the plug-in is known to be.
    void expectKnown (const PluginDescription& fromJuce, const Known& known, const juce::File& file)
    {
        auto d = fromJuce;
        d.name = known.name;
        d.uid = known.uid != 0 ? known.uid : (int) PluginDescription::textHash (file.getFullPathName());
        d.isInstrument = known.isInstrument;
        d.hasSharedContainer = known.isShell;
        d.numInputChannels = known.numInputs;
        d.numOutputChannels = known.numOutputs;
        expectSameFields (fromJuce, d);
    }

    using ScannedDescription = ScannerFolder;
}

TEST_F (ScannedDescription, EveryVst2TypeIsDescribedAsJuceDescribesItInProcessFromOneLoad)
{
    for (auto& row : rows())
    {
        SCOPED_TRACE (row.file.getFullPathName().toStdString());
        ASSERT_TRUE (row.file.existsAsFile());

        const auto loadsBefore = loadCount();
        ASSERT_EQ (run (row.file.getFullPathName()), 0);
        const auto scanned = results();

        // Fixtures count their loads: the scanner describes every type from the one load of the library.
        if (row.file.getParentDirectory() == juce::File (MIRVO_FIXTURE_DIR))
        {
            EXPECT_EQ (loadCount() - loadsBefore, 1);
        }

        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> inProcess;
        vst.findAllTypesForFile (inProcess, row.file.getFullPathName());

        ASSERT_EQ (scanned.size(), inProcess.size());
        ASSERT_EQ (scanned.size(), (int) row.types.size());

        for (int i = 0; i < scanned.size(); ++i)
        {
            SCOPED_TRACE (row.types[(size_t) i].name);
            const auto& known = row.types[(size_t) i];
            const auto expected = expectedFrom (*inProcess[i], known, scanned.getReference (i));
            expectSameFields (scanned.getReference (i), expected);
            expectKnown (expected, known, row.file);
        }

        for (int i = 0; i < scanned.size(); ++i)
            MScanFiles::getResultFile (folder, i).deleteFile();
    }
}

TEST_F (ScannedDescription, FixtureNamesAndVendorAreTheLibrarysOwn)
{
    // Where the names come from: the file for the type's name, the effect name for the longer one (or the
    // type's name when the plug-in gives none), a shell member's name from the shell.
    ASSERT_EQ (run (fixture ("Fixture Synth").getFullPathName()), 0);
    auto synth = results();
    ASSERT_EQ (synth.size(), 1);
    EXPECT_EQ (synth[0].name, "Fixture Synth");
    EXPECT_EQ (synth[0].descriptiveName, "Fixture Synth Effect");
    EXPECT_EQ (synth[0].manufacturerName, "Mirvo Tests");
    EXPECT_EQ (synth[0].category, "Synth");

    ASSERT_EQ (run (fixture ("Fixture Uid Zero").getFullPathName()), 0);
    auto anonymous = results();
    ASSERT_EQ (anonymous.size(), 1);
    EXPECT_EQ (anonymous[0].descriptiveName, "Fixture Uid Zero");
    EXPECT_TRUE (anonymous[0].manufacturerName.isEmpty());

    ASSERT_EQ (run (fixture ("Fixture Shell").getFullPathName()), 0);
    auto shell = results();
    ASSERT_EQ (shell.size(), 3);
    EXPECT_EQ (shell[0].descriptiveName, "Member One Effect");
    EXPECT_EQ (shell[1].descriptiveName, "Fixture Shell");   // no effect name: the file's
    EXPECT_EQ (shell[2].category, "Synth");
    EXPECT_EQ (shell[1].category, "Reverb");
}

TEST_F (ScannedDescription, FoldersAreWalkedOnceAndOnlyFilesAndFoldersAreProbed)
{
    // A folder with two links to itself, a link back up from a sub-folder, and a FIFO named like a plug-in.
    auto plugins = folder.getChildFile ("plugins");
    ASSERT_TRUE (plugins.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (fixture ("Fixture Synth").copyFileTo (plugins.getChildFile ("sub").getChildFile ("synth.so")));
    ASSERT_EQ (::symlink (".", plugins.getChildFile ("a").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", plugins.getChildFile ("b").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", plugins.getChildFile ("sub/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (plugins.getChildFile ("x.so").getFullPathName().toRawUTF8(), 0600), 0);

    ASSERT_EQ (run (plugins.getFullPathName() + "\r\n" + plugins.getChildFile ("x.so").getFullPathName()), 0);
    auto found = results();
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0].fileOrIdentifier, plugins.getChildFile ("sub/synth.so").getFullPathName());
}

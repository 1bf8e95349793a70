/*
 * Starts a copy of the scanner program as a process of its own and checks its exit code and the
 * result files it leaves beside it. Each test has its own fixture, whose SetUp copies the program
 * in before a request of plug-in paths is run. The results are read back from that folder once the
 * run has returned its code.
 */
#include "ScannerFolder.h"

using mirvo::PluginDescription;

namespace
{
    using ScannerProgram = ScannerFolder;
}

TEST_F (ScannerProgram, MissingRequestOrNoPluginGivesExitCodeOneAndNoResult)
{
    // Started directly, as run() hands over a request and this case needs the command line without
    // one.
    MChildProcess child;
    ASSERT_TRUE (child.start ({ program.getFullPathName() }));
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 1);

    auto notAPlugin = folder.getChildFile ("notes.so");
    notAPlugin.replaceWithText ("not a library");
    EXPECT_EQ (run (notAPlugin.getFullPathName()), 1);
    EXPECT_EQ (run ("/no/such/file.so"), 1);
    // One check covers all the runs above, as they share the folder: a result left by any of them
    // would show here.
    EXPECT_TRUE (results().isEmpty());
}

TEST_F (ScannerProgram, PluginThatCrashesEndsTheScannerWithExitCodeOne)
{
    // The same code as for a file that is no plug-in, so the code alone does not tell a crash from
    // that.
    EXPECT_EQ (run (MIRVO_CRASH_PLUGIN), 1);
    EXPECT_TRUE (results().isEmpty());
}

TEST_F (ScannerProgram, Vst2PluginIsDescribedInOneResultFile)
{
    if (! limiter().existsAsFile())
        GTEST_SKIP() << "limiter not built";

    MScanFiles::writeResult (folder, 0, PluginDescription());   // replaced by this scan
    MScanFiles::writeResult (folder, 5, PluginDescription());   // beyond what it writes: stays

    EXPECT_EQ (run (limiter().getFullPathName()), 0);
    auto found = results();
    ASSERT_EQ (found.size(), 1);
    auto& d = found.getReference (0);
    EXPECT_EQ (d.pluginFormatName, "VST");
    EXPECT_EQ (d.fileOrIdentifier, limiter().getFullPathName());
    EXPECT_EQ (d.uid, (int) 0x5072534c);   // 'PrSL'
    EXPECT_FALSE (d.name.isEmpty());
    EXPECT_FALSE (d.isInstrument);
    EXPECT_GE (d.numParameters, 3);
    EXPECT_GE (d.numOutputChannels, 1);
    EXPECT_FALSE (d.midiOUT);
    EXPECT_TRUE (d.lastInfoUpdateTime.toMilliseconds() > 0);
    // Number 5 is still on disk although found held one entry: a leftover must not be counted as a
    // result of this scan.
    EXPECT_TRUE (MScanFiles::getResultFile (folder, 5).exists());

    // The whole element, as the engine reads it.
    auto text = MScanFiles::getResultFile (folder, 0).loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<MScan>"));
    EXPECT_TRUE (text.contains ("midiIN=") && text.contains ("numPrograms="));
}

TEST_F (ScannerProgram, FoldersAreReplacedByTheirChildrenAndLinesNumberedInOneSequence)
{
    if (! limiter().existsAsFile())
        GTEST_SKIP() << "limiter not built";

    // The tree gives two results, a.so and deeper/b.so, and readme.txt none; the request's second
    // line adds the third.
    auto plugins = folder.getChildFile ("plugins");
    ASSERT_TRUE (plugins.getChildFile ("deeper").createDirectory());
    ASSERT_TRUE (limiter().copyFileTo (plugins.getChildFile ("a.so")));
    ASSERT_TRUE (limiter().copyFileTo (plugins.getChildFile ("deeper").getChildFile ("b.so")));
    plugins.getChildFile ("readme.txt").replaceWithText ("x");

    EXPECT_EQ (run (plugins.getFullPathName() + "\r\n" + limiter().getFullPathName()), 0);
    auto found = results();
    ASSERT_EQ (found.size(), 3);

    juce::StringArray files;

    for (auto& d : found)
        files.add (d.fileOrIdentifier);

    EXPECT_TRUE (files.contains (plugins.getChildFile ("a.so").getFullPathName()));
    EXPECT_TRUE (files.contains (plugins.getChildFile ("deeper/b.so").getFullPathName()));
    // The order inside the folder is left open, but its two results take places 0 and 1, so the
    // second line's is at 2.
    EXPECT_EQ (files[2], limiter().getFullPathName());
}

#ifdef MIRVO_VST3_MODULE
TEST_F (ScannerProgram, Vst3BundleIsDescribedAsAnInstrument)
{
    // Three steps up from the module: X.vst3/Contents/x86_64-linux/X.so gives X.vst3.
    auto bundle = juce::File (MIRVO_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    ASSERT_TRUE (bundle.getFileName().endsWith (".vst3")) << bundle.getFullPathName();

    // A bundle is a folder too, yet it must count as one plug-in under its own path.
    EXPECT_EQ (run (bundle.getFullPathName()), 0);
    auto found = results();
    ASSERT_EQ (found.size(), 1);
    auto& d = found.getReference (0);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Mirvo TQ 64");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.fileOrIdentifier, bundle.getFullPathName());

    // The description converts back into one JUCE's VST3 hosting matches.
    auto juceDescription = d.toJuce();
    // Checked first, since two ids left at zero would also pass as equal.
    EXPECT_NE (juceDescription.uniqueId, 0);
    EXPECT_EQ (juceDescription.uniqueId, juceDescription.deprecatedUid);
}
#endif

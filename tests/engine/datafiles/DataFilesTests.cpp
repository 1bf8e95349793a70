/*
 * Opens MirvoDataFiles on data folders made by the fixture and checks what it accepts, refuses,
 * repairs and writes. The tests follow one pattern: build or alter a folder, call open(), then
 * compare the error text, the log, the loaded parts and the files on disk. Two things happen later
 * than open() and need a wait: messages to the user arrive through the message loop, and the
 * plug-in list is written by a thread of its own. Destroying the object is part of several checks,
 * since pending work has to be finished by then.
 */
#include "platform/MFileWriter.h"
#include "platform/MRegistry.h"
#include "tests/support/DataFolderFixture.h"
#include "tests/support/WaitFor.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using PluginDescription = mirvo::PluginDescription;

namespace
{
    // Makes a list entry whose path and uid both come from the name, so entries with different
    // names do not merge in the list and can be looked up by path: "C" becomes "/plugins/C.so".
    PluginDescription effect (const juce::String& name, bool top = false, bool instrument = false, bool active = true)
    {
        PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/plugins/" + name + ".so";
        d.uid = name.hashCode();
        d.topOfList = top;
        d.isInstrument = instrument;
        d.active = active;
        return d;
    }

    // Keeps the order of the list, so a joined string such as "B,A,C" checks order and content
    // together.
    juce::StringArray namesOf (const juce::Array<PluginDescription>& list)
    {
        juce::StringArray names;
        for (const auto& d : list)
            names.add (d.name);
        return names;
    }
}

using OneDefect = DataFolderFixture;

// Gives the folder one defect at a time and expects the matching text, a log line, no loaded parts
// and an unchanged folder.
TEST_F (OneDefect, StopsTheCheckWithItsTextAndTouchesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& data, const juce::File& product)> spoil;
        // A function and not a string, because the table is built before the loop makes the folder
        // whose path the text contains.
        std::function<juce::String (const juce::File& data, const juce::File& product)> expected;
        // Only the SSE2 case sets this, to 0, and spoils no file; the other cases pass -1 and
        // still get their own text.
        int cpuLevel = -1;
    };
    auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    // The first four rows are different faults in the registry value that share one text. Rows
    // whose text names a file build the full path from the folder, so a message about the wrong
    // file fails too.
    const Case cases[] = {
        { "no registry value",
          [] (auto&, auto&) { MRegistry::deleteValue ("Software\\Mirvo\\Mirvo Engine", "Data Path"); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "registry names a missing folder",
          [] (auto& d, auto&) { MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", d.getFullPathName() + "-gone"); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "registry names a file",
          [] (auto&, auto& p) { MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", p.getChildFile ("Required File.xml").getFullPathName()); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "registry names a relative path",
          [] (auto&, auto&) { MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", "Mirvo"); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "limiter missing",
          [] (auto& d, auto&) { d.getChildFile ("Shared/Limiter/pr_win64.so").deleteFile(); },
          [=] (auto& d, auto&) { return "The following file is missing!\n" + path (d) + "/Shared/Limiter/pr_win64.so"; } },
        { "wavebank folder missing",
          [] (auto&, auto& p) { p.getChildFile ("Wavebanks").deleteRecursively(); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoWavebanks); } },
        { "wavebank folder is a file",
          [] (auto&, auto& p) { p.getChildFile ("Wavebanks").deleteRecursively(); p.getChildFile ("Wavebanks").create(); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoWavebanks); } },
        { "processor without SSE2", [] (auto&, auto&) {},
          [] (auto&, auto&) { return juce::String ("We are sorry, but this product requires a SSE2 compatible processor."); }, 0 },
        { "required-file list missing",
          [] (auto&, auto& p) { p.getChildFile ("Required File.xml").deleteFile(); },
          [=] (auto&, auto& p) { return "The following file is missing\n" + path (p) + "/Required File.xml"; } },
        { "a required file missing",
          [] (auto&, auto& p) { p.getChildFile ("Wavebanks/Saws 1.MirvoWavebank").deleteFile(); },
          [=] (auto&, auto& p) { return "There are missing files, please, re-install.\n" + path (p) + "/Wavebanks/Saws 1.MirvoWavebank"; } },
        { "the skin's settings missing",
          [] (auto&, auto& p) { p.getChildFile ("Skins/Default/Skin Settings.xml").deleteFile(); },
          [=] (auto&, auto& p) { return "There are missing files, please, re-install.\n" + path (p) + "/Skins/Default/Skin Settings.xml"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts from nothing each time, since the case before has removed files or changed the
        // registry value; with two defects present, the text could belong to either.
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory());
        makeDataFolder ("Mirvo");
        c.spoil (data, product);
        // Taken after the spoiling, so the comparison below sees just what open() and the object's
        // destruction change.
        const auto before = snapshot();

        MirvoDataFiles::Options options;
        options.cpuLevel = c.cpuLevel;
        auto files = open (options);

        EXPECT_EQ (files->folder.getErrorMessage(), c.expected (data, product));
        // Line breaks in the text become spaces in the log: "missing!\n/path" is looked up as
        // "missing! /path". A break at the end would become a trailing space, hence the trimEnd().
        EXPECT_TRUE (logged (" refused: " + c.expected (data, product).replaceCharacters ("\r\n", "  ").trimEnd()))
            << "the log keeps the text on one line";
        EXPECT_TRUE (files->folder.dataFolder.isEmpty());
        EXPECT_EQ (files->plugins.knownPlugins, nullptr);
        // Destroyed before the second snapshot, so that anything written on the way out counts as
        // a change as well.
        files.reset();
        EXPECT_EQ (snapshot(), before) << "nothing in the data folder changes";
    }
}

using DamagedFile = DataFolderFixture;

// Damages one file at a time and checks which of four outcomes follows: the defaults are used, the
// file is also moved aside, the check stops with a text naming the file, or no data folder is
// found.
TEST_F (DamagedFile, IsTreatedAsMissingOrStopsTheCheckWithItsText)
{
    const std::string longName (70, 'n');
    const auto pi = "<PROPERTIES><?a?>b</PROPERTIES>";
    // Stray text "x" stands before an element with a 70-character name attribute. The same content
    // serves as a skin settings file and as a plug-in list.
    const auto mixed = "<PROPERTIES><VALUE name=\"pluginList\"><KNOWNPLUGINS>x<PLUGIN name=\"" + longName
                     + "\" file=\"/a.so\"/></KNOWNPLUGINS></VALUE></PROPERTIES>";
    // Opening a FIFO to read blocks until a writer comes, and none does here: a loader that simply
    // opened the file would hang the test.
    const auto fifo = [] (const juce::File& f) { f.deleteFile(); ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); };
    // Reading /dev/zero has no end, so a loader that reads until the end of the file would not
    // come back.
    const auto zero = [] (const juce::File& f) { f.deleteFile(); ASSERT_EQ (symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); };
    // Returns a spoiler that writes the given bytes. The string is captured by value because the
    // spoiler runs long after the argument is gone.
    const auto text = [] (const std::string& t) { return [t] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (t.data(), t.size())); }; };
    // Keeps the first half of the bytes, so the image still starts like a PNG and the damage shows
    // only further in.
    const auto halve = [] (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (f.loadFileAsData (bytes));
        ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    };
    // The two usable outcomes load alike and differ in what becomes of the damaged file: it stays
    // in place, or it is renamed with ".damaged" added.
    enum Expect { usable, usableFileMovedAside, refusedWithText, noDataFolder };
    struct Case
    {
        const char* what;
        const char* file;   // below the product folder; empty: the registry file
        std::function<void (const juce::File&)> spoil;
        Expect expect;
    };
    // The expected outcome depends on the file more than on the damage. Main settings and the
    // plug-in list are moved aside and replaced by defaults, skin settings stay where they are
    // while defaults apply, and a bad picture or required-file list stops the check. A bad
    // registry file leaves no path to the data folder at all.
    const Case cases[] = {
        { "main settings with a processing instruction", "Main Settings Mirvo TQ.xml", text (pi), usableFileMovedAside },
        { "main settings as a FIFO", "Main Settings Mirvo TQ.xml", fifo, usableFileMovedAside },
        { "main settings in invalid UTF-8", "Main Settings Mirvo TQ.xml", text ("<PROPERTIES><VALUE name=\"Skin\" val=\"\xFC\"/></PROPERTIES>"), usableFileMovedAside },
        { "skin settings with text before long attributes", "Skins/Default/Skin Settings.xml", text (mixed), usable },
        { "skin settings as a link to /dev/zero", "Skins/Default/Skin Settings.xml", zero, usable },
        { "plug-in list with text before long attributes", "Plugins List.xml", text (mixed), usableFileMovedAside },
        { "plug-in list as a link to /dev/zero", "Plugins List.xml", zero, usableFileMovedAside },
        { "plug-in list as a FIFO", "Plugins List.xml", fifo, usableFileMovedAside },
        { "truncated background image", "Skins/Default/Background.png", halve, refusedWithText },
        { "knob image as a FIFO", "Skins/Default/Knob0.png", fifo, refusedWithText },
        { "About box picture that is no PNG", "Skins/Default/AboutBox.png", text ("GIF89a"), refusedWithText },
        { "required-file list as a FIFO", "Required File.xml", fifo, refusedWithText },
        { "required-file list ending in a cut UTF-8 sequence", "Required File.xml", text ("{ANY}{DATA}Shared\n\xCA"), refusedWithText },
        { "registry file as a FIFO", "", fifo, noDataFolder },
        { "registry file with a processing instruction", "", text ("<REGISTRY><?a?>b</REGISTRY>"), noDataFolder },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory());
        makeDataFolder ("Mirvo");
        // The default list file is made on first use: the list cases spoil one that exists.
        open().reset();
        // An empty name selects the registry file, which is found through MRegistry and not below
        // the product folder.
        const auto file = juce::String (c.file).isEmpty() ? MRegistry::getFile() : product.getChildFile (c.file);
        c.spoil (file);

        auto files = open();
        switch (c.expect)
        {
            case usable:
            case usableFileMovedAside:
                EXPECT_EQ (files->folder.getErrorMessage(), "");
                EXPECT_EQ (files->settings.skinName, "Default");
                EXPECT_EQ (files->plugins.knownPlugins->getNumTypes(), 42) << "a damaged list is made anew from the default";
                // Compares in both directions: the renamed file must exist for the moved-aside
                // cases and must not exist for the others.
                EXPECT_EQ (file.getSiblingFile (file.getFileName() + ".damaged").exists(),
                           c.expect == usableFileMovedAside);
                EXPECT_EQ (logged (file.getFullPathName() + " moved aside to \"" + file.getFileName() + ".damaged\""),
                           c.expect == usableFileMovedAside) << "the log says where the user's file went";
                if (juce::String (c.file).isNotEmpty())
                    EXPECT_TRUE (logged ("refused " + file.getFullPathName() + ": ")) << "and why it was refused";
                break;
            case refusedWithText:
                // Compares only the start, prefix, path and colon, because the reason after it
                // differs from one kind of damage to the next.
                EXPECT_TRUE (files->folder.getErrorMessage().startsWith (MirvoDataFiles::errorBadFilePrefix
                                                                    + file.getFullPathName() + ": "))
                    << files->folder.getErrorMessage();
                EXPECT_TRUE (files->folder.dataFolder.isEmpty());
                break;
            case noDataFolder:
                EXPECT_EQ (files->folder.getErrorMessage(), MirvoDataFiles::errorNoDataFolder);
                break;
        }
        if (juce::String (c.file).contains ("Skin Settings"))
        {
            EXPECT_EQ (files->skin.presetName, juce::Rectangle<int> (0, 0, 100, 100)) << "the skin's defaults apply";
        }
        files.reset();
    }
}

// Opens an undamaged folder and checks what each part holds afterwards: paths, names, controllers,
// pictures and the plug-in list.
TEST_F (DataFolderFixture, DefaultFolderPassesEveryCheck)
{
    // banks named in an order the directory need not keep
    for (auto name : { "b10", "B2", "a" })
        ASSERT_TRUE (product.getChildFile ("Banks").getChildFile (juce::String (name) + ".MirvoTQBank").create().wasOk());
    // A folder with a bank's extension, which must not turn up among the bank names below.
    ASSERT_TRUE (product.getChildFile ("Banks/folder.MirvoTQBank").createDirectory());

    auto files = open();
    ASSERT_EQ (files->folder.getErrorMessage(), "");
    EXPECT_EQ (files->folder.dataFolder, data.getFullPathName() + "/");
    EXPECT_EQ (files->folder.limiterPath, data.getFullPathName() + "/Shared/Limiter/pr_win64.so");
    EXPECT_GE (files->folder.cpuLevel, 1);
    EXPECT_EQ (files->settings.skinName, "Default");
    // Case is ignored and digits count as a number: "B2" comes before "b10", where a plain
    // character comparison would put both capitals before "a". "Default" is the fixture's own
    // bank.
    EXPECT_EQ (files->names.bankNames.joinIntoString (","), "a,B2,b10,Default");
    EXPECT_EQ (files->names.wavebankNames.joinIntoString (","), "Basic,Game 1,Saws 1,Vox 1");
    EXPECT_EQ (files->names.internalEffectNames, juce::StringArray ("Zezazu DE Zodovo"));
    EXPECT_EQ (files->controllers.get (MControllerSettings::dataUp), 96);
    EXPECT_EQ (files->controllers.get (MControllerSettings::presetPrevious), 102);
    // Stays null without the UseExternalScanner setting; a later test covers the other case.
    EXPECT_EQ (files->plugins.customScanner, nullptr);
    // The pictures are checked, then held only once an editor asks for them.
    EXPECT_FALSE (files->skin.backgroundTop.isValid());
    EXPECT_FALSE (files->skin.aboutBox.isValid());
    files->loadSkinImages();
    EXPECT_TRUE (files->skin.backgroundTop.isValid());
    EXPECT_TRUE (files->skin.aboutBox.isValid());
    EXPECT_TRUE (files->skin.images[MSkinDescription::knob0].isValid());
    // 42 is the number of entries in the default list, which this first open() also writes to
    // disk.
    EXPECT_EQ (files->plugins.knownPlugins->getNumTypes(), 42);
    EXPECT_TRUE (product.getChildFile ("Plugins List.xml").existsAsFile());

    juce::StringArray formats;
    for (auto* format : files->plugins.formatManager->getFormats())
        formats.add (format->getName());
    EXPECT_TRUE (formats.contains ("VST"));
    EXPECT_TRUE (formats.contains ("VST3"));
}

TEST_F (DataFolderFixture, LinkedDataFolderIsUsedThroughItsTarget)
{
    const auto link = root.getChildFile ("link to data");
    ASSERT_TRUE (data.createSymbolicLink (link, true));
    // The registry value has a trailing slash and goes through a link, yet the result must be the
    // target's path with one slash at its end.
    MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", link.getFullPathName() + "/");
    auto files = open();
    EXPECT_EQ (files->folder.getErrorMessage(), "");
    EXPECT_EQ (files->folder.dataFolder, data.getFullPathName() + "/");
}

TEST_F (DataFolderFixture, NewListFileTakesTheDataFolderEvenWithXmlCharactersInItsPath)
{
    // The data folder's path ends up in an XML file, where "&" and "<" have to be escaped. If they
    // were not, the new list could not be read back or its entries would name other paths.
    makeDataFolder ("R&D <Mirvo's>");
    auto files = open();
    ASSERT_EQ (files->folder.getErrorMessage(), "");
    ASSERT_EQ (files->plugins.knownPlugins->getNumTypes(), 42);
    // Looks up the full path, so the entry is found only if the special characters came through
    // writing and reading unchanged.
    const auto* delay = files->plugins.knownPlugins->getTypeForFile (files->folder.dataFolder + "Shared/VST Plugins 64/mdaDelay.so");
    ASSERT_NE (delay, nullptr);
    EXPECT_TRUE (files->folder.dataFolder.contains ("R&D <Mirvo's>"));
}

TEST_F (DataFolderFixture, MenuOffersActiveEffectsShownFirstThenByName)
{
    auto files = open();
    ASSERT_EQ (files->folder.getErrorMessage(), "");
    // 42 entries less the 4 instruments gives 38.
    EXPECT_EQ (files->plugins.getPluginMenuEntries().size(), 38) << "the four instruments are left out";

    // Replaces the default list by six entries that differ in their flags, added out of order so
    // that the sorting shows.
    files->plugins.knownPlugins->clear();
    for (auto d : { effect ("C"), effect ("A"), effect ("B", true), effect ("D synth", false, true),
                    effect ("E off", false, false, false), effect ("F off first", true, false, false) })
        files->plugins.knownPlugins->addType (d);
    // Adding a type only posts a change message, and nothing here delivers it, so the menu is
    // rebuilt by hand.
    files->plugins.rebuildPluginMenu();

    // "B" leads because of its top-of-list flag, then "A" and "C" follow by name. The instrument
    // "D synth" is left out, and so are both inactive entries: being flagged for the top does not
    // bring "F off first" back.
    EXPECT_EQ (namesOf (files->plugins.getPluginMenuEntries()).joinIntoString (","), "B,A,C");
    const auto indices = files->plugins.getPluginMenuIndices();
    ASSERT_EQ (indices.size(), 3);
    // The indices are in menu order but point into the tree's own array, so the first one must
    // lead to "B". The tree is read inside the callback, not kept.
    files->plugins.readPluginMenuTree ([&] (const MEnginePlugins::PluginTree* tree)
    {
        ASSERT_NE (tree, nullptr);
        EXPECT_EQ (tree->plugins[indices[0]].name, "B");
    });
}

TEST_F (DataFolderFixture, ListChangeWritesTheFileAndRebuildsTheMenu)
{
    auto files = open();
    ASSERT_EQ (files->folder.getErrorMessage(), "");
    files->plugins.knownPlugins->addType (effect ("Zz New Effect"));
    // Delivers the posted change at once on this thread, so the menu can be checked without
    // running the message loop.
    files->plugins.knownPlugins->dispatchPendingMessages();

    // The menu is rebuilt at once; the file is written by the list writer's thread.
    const auto listFile = product.getChildFile ("Plugins List.xml");
    EXPECT_TRUE (waitFor ([&] { return listFile.loadFileAsString().contains ("Zz New Effect"); }));
    EXPECT_EQ (namesOf (files->plugins.getPluginMenuEntries()).strings.getLast(), "Zz New Effect");

    // This change is not dispatched and is followed directly by the destruction, which has to get
    // it into the file. The reopened list then has 42 + 2 = 44 entries.
    files->plugins.knownPlugins->addType (effect ("Added Just Before Quitting"));
    files.reset();
    auto reopened = open();
    EXPECT_EQ (reopened->plugins.knownPlugins->getNumTypes(), 44);
    EXPECT_NE (reopened->plugins.knownPlugins->getTypeForFile ("/plugins/Added Just Before Quitting.so"), nullptr);
}

TEST_F (DataFolderFixture, FillingTheListAtStartIsNoChange)
{
    auto files = open();
    const auto list = product.getChildFile ("Plugins List.xml");
    const auto written = list.getLastModificationTime();
    // Gives a change message left over from loading the time to arrive. If filling the list
    // counted as a change, the file would be written again and its time could move.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (list.getLastModificationTime(), written);
}

TEST_F (DataFolderFixture, ProgramControllersDefaultToOnesNoHostSendsAndAUsersOwnStay)
{
    // Hosts send volume (7) and pan (10) at project start and for every move: a default there steps programs.
    const auto file = product.getChildFile ("Main Settings Mirvo TQ.xml");
    // Holds what to write into the settings file and the five controller numbers expected after
    // opening.
    struct Case { const char* what; std::function<void (juce::PropertiesFile&)> write; int next, previous, up, down, shift; };
    // The second case names three controllers and leaves two out: the named ones keep 10, 7 and
    // 20, although 10 and 7 are numbers that hosts send, and the other two get their defaults 97
    // and 66. The folder is not rebuilt in between, so this case writes to the file that the first
    // one cleared.
    const Case cases[] = {
        { "no controllers named", [] (juce::PropertiesFile& s) { s.clear(); }, 103, 102, 96, 97, 66 },
        { "a user's own, the old defaults among them", [] (juce::PropertiesFile& s) {
              s.setValue ("Preset Next", 10); s.setValue ("Preset Previous", 7); s.setValue ("Data Up", 20); },
          10, 7, 20, 97, 66 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            // PropertiesFile saves when it is destroyed, so the inner scope must end before open()
            // reads the file.
            juce::PropertiesFile settings (file, {});
            c.write (settings);
        }
        auto files = open();
        ASSERT_EQ (files->folder.getErrorMessage(), "");
        EXPECT_EQ (files->controllers.get (MControllerSettings::presetNext), c.next);
        EXPECT_EQ (files->controllers.get (MControllerSettings::presetPrevious), c.previous);
        EXPECT_EQ (files->controllers.get (MControllerSettings::dataUp), c.up);
        EXPECT_EQ (files->controllers.get (MControllerSettings::dataDown), c.down);
        EXPECT_EQ (files->controllers.get (MControllerSettings::dataShift), c.shift);
    }
}

TEST_F (DataFolderFixture, ExternalScannerIsInstalledWhenTheSettingAsks)
{
    {
        juce::PropertiesFile settings (product.getChildFile ("Main Settings Mirvo TQ.xml"), {});
        settings.setValue ("UseExternalScanner", true);
    }
    auto files = open();
    ASSERT_EQ (files->folder.getErrorMessage(), "");
    ASSERT_NE (files->plugins.customScanner, nullptr);
    // The list itself must hold the same scanner; one that was created but not handed over would
    // not be used.
    EXPECT_EQ (files->plugins.knownPlugins->getCustomScanner(), files->plugins.customScanner);
}

TEST_F (DataFolderFixture, UnwritableListFileIsReportedAsynchronouslyAndLeavesTheListEmpty)
{
    const auto list = product.getChildFile ("Plugins List.xml");
    // Two ways to make the list file impossible to create: a folder that is not empty under its
    // name, and a link whose target lies in a folder that does not exist.
    const std::function<void()> blockers[] = {
        [&] { ASSERT_TRUE (list.getChildFile ("x").create().wasOk()); },                  // a folder in its place
        [&] { ASSERT_TRUE (juce::File ("/nonexistent-mirvo/x").createSymbolicLink (list, true)); },  // nowhere to create
    };
    for (const auto& block : blockers)
    {
        // Removes what the previous round put there, so each blocker stands alone.
        list.deleteRecursively();
        block();
        messages.clear();
        auto files = open();
        EXPECT_EQ (files->folder.getErrorMessage(), "");
        EXPECT_EQ (files->plugins.knownPlugins->getNumTypes(), 0);
        EXPECT_TRUE (messages.isEmpty()) << "shown later, on the message thread";
        // Runs the message loop so that the posted report arrives. Comparing the whole array
        // afterwards also shows that it came exactly once.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (messages, juce::StringArray (juce::String (MirvoDataFiles::errorCreatingFileTitle) + "|" + list.getFullPathName()
                                                + "\na folder or a link is in its place"));
    }
}

TEST_F (DataFolderFixture, AListThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
    // A full disk: the write fails after its file was made, as it does when the last block is gone.
    const auto list = product.getChildFile ("Plugins List.xml");
    // With the list gone, open() has to create it and so runs into the simulated full disk.
    ASSERT_TRUE (list.deleteFile());
    const auto before = snapshot();
    {
        // Declared before files and therefore destroyed after it: writes made while the object
        // goes away fail as well.
        MFileWriter::ScopedFailure diskFull (ENOSPC);
        auto files = open();
        EXPECT_EQ (files->folder.getErrorMessage(), "") << "the list lives in memory: the synthesizer goes on";
        EXPECT_EQ (files->plugins.knownPlugins->getNumTypes(), 0);
    }
    // The object is already gone here, so the posted message has to arrive without it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (messages, juce::StringArray (juce::String (MirvoDataFiles::errorCreatingFileTitle) + "|" + list.getFullPathName()
                                            + "\nNo space left on device"));
    EXPECT_TRUE (logged ("could not create " + list.getFullPathName() + ": No space left on device"));
    // Only the list's lock file is new (the list takes it whenever it reads): no empty list, no temporary
    // file, nothing moved aside.
    for (const auto& f : product.findChildFiles (juce::File::findFilesAndDirectories, false, "*Plugins List*"))
        EXPECT_EQ (f.getFileName(), ".Plugins List.xml.lock");
    // A snapshot entry consists of path, size and modification time, so this finds new files and
    // also existing ones that were rewritten.
    for (const auto& f : product.findChildFiles (juce::File::findFiles, false))
        if (f.getFileName() != ".Plugins List.xml.lock")
            EXPECT_TRUE (before.contains (f.getFullPathName() + " " + juce::String (f.getSize()) + " "
                                          + juce::String (f.getLastModificationTime().toMilliseconds()))) << f.getFileName();

    // With room again the next start writes the list, and nothing of the failed one is left to refuse.
    messages.clear();
    auto files = open();
    EXPECT_GT (files->plugins.knownPlugins->getNumTypes(), 0);
    EXPECT_GT (list.getSize(), 0);
    EXPECT_FALSE (list.getSiblingFile ("Plugins List.xml.damaged").exists());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

TEST_F (DataFolderFixture, ASkinNameThatLeavesTheSkinsFolderGivesTheDefaultSkin)
{
    // A complete skin just outside the Skins folder, where "../../Outside" would lead.
    ASSERT_TRUE (product.getChildFile ("Skins/Default").copyDirectoryTo (data.getChildFile ("Outside")));
    // The rectangle 1,2,3,4 marks the outside skin: if it turns up below, a file outside the Skins
    // folder was read.
    ASSERT_TRUE (data.getChildFile ("Outside/Skin Settings.xml").replaceWithText (
        "<PROPERTIES><VALUE name=\"Preset Name\" val=\"1,2,3,4\"/></PROPERTIES>"));
    // Covers plain climbing, the bare parent, backslashes, a name that begins with a real skin and
    // then climbs out, and an absolute path. "Default/../../../Outside" goes from Default to
    // Skins, to the product folder, to the data folder, and so reaches the copied skin.
    for (const juce::String name : { "../../Outside", "..", "..\\..\\Outside", "Default/../../../Outside", "/etc" })
    {
        SCOPED_TRACE (name);
        {
            // The settings are saved when the pointer goes out of scope, before open() looks for
            // the skin name.
            auto settings = std::make_unique<juce::PropertiesFile> (product.getChildFile ("Main Settings Mirvo TQ.xml"),
                                                                    juce::PropertiesFile::Options());
            settings->setValue ("Skin", name);
        }
        auto files = open();
        ASSERT_EQ (files->folder.getErrorMessage(), "") << "as good as no skin name";
        EXPECT_EQ (files->settings.skinName, "Default");
        EXPECT_EQ (files->getSkinFolder(), product.getChildFile ("Skins/Default"));
        juce::Rectangle<int> presetName;
        files->parseSkinRectangle ("Preset Name", presetName);
        EXPECT_NE (presetName, juce::Rectangle<int> (1, 2, 3, 4)) << "nothing read from outside";
        EXPECT_TRUE (logged ("skin name " + name.quoted())) << "the log says which name was refused";
    }
}

TEST_F (DataFolderFixture, SingletonIsCreatedOnceAndClearedWithTheObject)
{
    auto* first = MirvoDataFiles::getInstance();
    EXPECT_EQ (MirvoDataFiles::getInstance(), first);
    EXPECT_EQ (first->folder.getErrorMessage(), "");
    // Deleting the object must also clear the stored instance, or the next getInstance() would
    // return a dangling pointer. The second pointer is not compared with the first, since the
    // allocator may hand out the same address again.
    delete first;
    auto* second = MirvoDataFiles::getInstance();
    EXPECT_NE (second, nullptr);
    delete second;
}

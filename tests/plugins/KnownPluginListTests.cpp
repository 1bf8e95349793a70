/*
 * Checks the list of known plug-ins: adding and looking up types, the blacklist, XML, sorting,
 * folder trees, menus and scanning. Most tests build a fresh list with makeType and compare its
 * order through namesOf. New types enter at the front, and many expected orders rest on that.
 * ChangeCounter listens to a list and has to run the message loop before it can tell how many
 * change messages came. FakeScanner takes the place of a real scan and NoFormat fails the test if
 * the format is asked instead, so the scanning rules are tested without loading a plug-in.
 */
#include "plugins/list/MKnownPluginList.h"
#include "tests/support/TempFolder.h"
#include "TestTypes.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using mirvo::PluginDescription;

namespace
{
    // Counts the list's change messages, which arrive asynchronously on the message thread.
    struct ChangeCounter : juce::ChangeListener
    {
        // The destructor uses the list again, so a counter must be declared after its list and
        // thus be destroyed before it.
        explicit ChangeCounter (MKnownPluginList& l) : list (l) { list.addChangeListener (this); }
        ~ChangeCounter() override { list.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        // Runs the message loop for 50 ms, then returns the count and resets it, so each call
        // covers only what came since the one before. Tests also call it just to throw away the
        // messages of their setup. It must be called on the message thread.
        int pump()
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            auto n = count;
            count = 0;
            return n;
        }

        MKnownPluginList& list;
        int count = 0;
    };

    // Gives copies of `toReturn` for any file and format, and counts its calls so that a test can
    // tell a scan from a skipped one.
    struct FakeScanner : MKnownPluginList::CustomScanner
    {
        bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<PluginDescription>& results,
                                 const juce::String& file, MScanStatusText& status, juce::PropertiesFile*) override
        {
            ++scans;
            // Adding to the text instead of replacing it shows that the caller's status object
            // came through: "f" becomes "f seen".
            status.set (status.get() + " seen");

            for (auto& r : toReturn)
                results.add (new PluginDescription (r));

            // False means that the scan gave no answer, which the list treats as a crash; true
            // with no results only means that there is no plug-in in the file.
            return answer;
        }

        void scanFinished() override { ++finished; }

        juce::Array<PluginDescription> toReturn;
        bool answer = true;
        int scans = 0, finished = 0;
        // Points to a flag of the test, which must live until the scanner is deleted.
        bool* deleted = nullptr;
        ~FakeScanner() override { if (deleted != nullptr) *deleted = true; }
    };

    // A format that must never be asked: the custom scanner does the work.
    struct NoFormat : juce::VST3PluginFormat
    {
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override { ADD_FAILURE(); }
    };
}

TEST (KnownPluginList, NewTypesGoFirstAndDuplicatesAreOverwrittenInPlace)
{
    MKnownPluginList list;
    ChangeCounter changes (list);

    EXPECT_TRUE (list.addType (makeType ("A", "/a.so")));
    EXPECT_TRUE (list.addType (makeType ("B", "/b.so")));
    EXPECT_TRUE (list.addType (makeType ("C", "/c.so")));
    // Three additions at the front, A then B then C, read back as C, B, A.
    EXPECT_EQ (changes.pump(), 1);   // the framework folds pending messages into one
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "C", "B", "A" }));

    auto renamed = makeType ("B renamed", "/b.so");
    renamed.numPrograms = 7;
    // The same file and uid make it the same plug-in: the result is false, the entry keeps index
    // 1, and no message is sent although the name changed.
    EXPECT_FALSE (list.addType (renamed));
    EXPECT_EQ (changes.pump(), 0);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "C", "B renamed", "A" }));
    // The whole description is replaced, not just the name.
    EXPECT_EQ (list.getType (1)->numPrograms, 7);

    // One file can hold several plug-ins, so another uid in "/b.so" makes a fourth entry.
    EXPECT_TRUE (list.addType (makeType ("B other uid", "/b.so", 2)));
    EXPECT_EQ (list.getNumTypes(), 4);
}

TEST (KnownPluginList, LookupsAndRemoval)
{
    MKnownPluginList list;
    ChangeCounter changes (list);
    list.addType (makeType ("A", "/a.so", 10));
    list.addType (makeType ("B", "/b.so", 20));
    // Drops the messages of the two additions, so that the count below belongs to the removal.
    changes.pump();

    EXPECT_EQ (list.getTypeForFile ("/a.so")->name, "A");
    // File names are compared with their case, as "/a.so" and "/A.so" are different files on
    // Linux.
    EXPECT_EQ (list.getTypeForFile ("/A.so"), nullptr);
    // The identifier comes from a newly made description, so the lookup goes by content and not by
    // object.
    EXPECT_EQ (list.getTypeForIdentifierString (makeType ("B", "/b.so", 20).createIdentifierString())->name, "B");
    EXPECT_EQ (list.getType (2), nullptr);
    EXPECT_EQ (list.getType (-1), nullptr);

    list.removeType (5);   // out of range: nothing removed
    EXPECT_EQ (list.getNumTypes(), 2);
    // B was added last and stands at index 0, so A remains.
    list.removeType (0);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "A" }));
    EXPECT_GE (changes.pump(), 1);

    list.clear();
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_EQ (changes.pump(), 1);
    // Clearing an empty list changes nothing and so sends nothing.
    list.clear();
    EXPECT_EQ (changes.pump(), 0);
}

TEST (KnownPluginList, BlacklistChangesSendMessagesOnlyWhenSomethingChanged)
{
    MKnownPluginList list;
    ChangeCounter changes (list);

    list.addToBlacklist ("/bad.so");
    EXPECT_EQ (changes.pump(), 1);
    list.addToBlacklist ("/bad.so");
    EXPECT_EQ (changes.pump(), 0);
    // Case counts here too, so this is a second entry and not a repeat.
    list.addToBlacklist ("/BAD.so");
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/bad.so", "/BAD.so" }));
    changes.pump();

    list.removeFromBlacklist ("/missing.so");
    EXPECT_EQ (changes.pump(), 0);
    list.removeFromBlacklist ("/bad.so");
    EXPECT_EQ (changes.pump(), 1);
    // "/BAD.so" is still listed, so this first clearing is a change; the second finds nothing to
    // remove.
    list.clearBlacklistedFiles();
    EXPECT_EQ (changes.pump(), 1);
    list.clearBlacklistedFiles();
    EXPECT_EQ (changes.pump(), 0);
}

TEST (KnownPluginList, XmlLoadReversesOrderKeepsRepeatedBlacklistAndLetsLaterDuplicatesWin)
{
    MKnownPluginList list;
    list.addType (makeType ("stale", "/stale.so"));
    list.addToBlacklist ("/stale-bad.so");

    auto xml = juce::parseXML ("<KNOWNPLUGINS>"
                               "<PLUGIN name=\"A\" file=\"/a.so\" uid=\"1\"/>"
                               "<BLACKLISTED id=\"/x.so\"/>"
                               "<PLUGIN name=\"B\" file=\"/b.so\" uid=\"1\"/>"
                               "<OTHER name=\"ignored\"/>"
                               "<PLUGIN name=\"A later\" file=\"/a.so\" uid=\"1\"/>"
                               "<BLACKLISTED id=\"/x.so\"/>"
                               "</KNOWNPLUGINS>");
    // The old types and blacklist go first. Each PLUGIN is then added like a new type: A gives
    // [A], B gives [B, A], and "A later" has the file and uid of A and overwrites it in place,
    // giving [B, A later].
    list.recreateFromXml (*xml);

    EXPECT_EQ (namesOf (list), juce::StringArray ({ "B", "A later" }));
    // Entries from XML are taken as they stand, whereas addToBlacklist ignores a repeated one.
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/x.so", "/x.so" }));

    // Written in list order, types before the blacklist.
    auto out = list.createXml();
    EXPECT_EQ (out->getTagName(), "KNOWNPLUGINS");
    // Two types and two blacklist entries, the repeated one included. As loading adds at the
    // front, loading this XML again would turn the two types round.
    ASSERT_EQ (out->getNumChildElements(), 4);
    EXPECT_EQ (out->getChildElement (0)->getStringAttribute ("name"), "B");
    EXPECT_EQ (out->getChildElement (1)->getStringAttribute ("name"), "A later");
    EXPECT_EQ (out->getChildElement (2)->getTagName(), "BLACKLISTED");
    EXPECT_EQ (out->getChildElement (3)->getStringAttribute ("id"), "/x.so");

    auto wrong = juce::parseXML ("<PROPERTIES/>");
    // A wrong root tag still empties the list; the old contents are not kept.
    list.recreateFromXml (*wrong);
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

TEST (KnownPluginList, SortIsStableByKeyThenNameAndQuietWhenNothingMoves)
{
    MKnownPluginList list;
    ChangeCounter changes (list);
    // `t` serves as both the uid and the update time, so the three types differ in both.
    auto add = [&] (const char* name, const char* maker, const char* format, const char* file, juce::int64 t)
    {
        auto d = makeType (name, file, (int) t, format);
        d.manufacturerName = maker;
        d.lastInfoUpdateTime = juce::Time (t);
        list.addType (d);
    };
    // After the three additions the list reads Synth9, synth10, b.
    add ("b", "Zed", "VST", "/z/b.so", 3);
    add ("synth10", "alpha", "VST3", "/a/s10.vst3", 1);
    add ("Synth9", "Alpha", "VST", "/a/s9.so", 2);
    changes.pump();

    // The default order leaves the list as it is, so no message is sent.
    list.sort (MKnownPluginList::defaultOrder, true);
    EXPECT_EQ (changes.pump(), 0);

    list.sort (MKnownPluginList::sortAlphabetically, true);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "b", "Synth9", "synth10" }));   // natural, ignoring case
    EXPECT_EQ (changes.pump(), 1);
    list.sort (MKnownPluginList::sortAlphabetically, true);
    EXPECT_EQ (changes.pump(), 0);

    list.sort (MKnownPluginList::sortAlphabetically, false);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "synth10", "Synth9", "b" }));

    list.sort (MKnownPluginList::sortByManufacturer, true);
    // "alpha" and "Alpha" count as the same maker, so the name decides between them, and 9 comes
    // before 10.
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Synth9", "synth10", "b" }));

    list.sort (MKnownPluginList::sortByFormat, true);   // plain comparison: "VST" < "VST3"
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "b", "Synth9", "synth10" }));

    list.sort (MKnownPluginList::sortByInfoUpdateTime, false);
    // Backwards by time puts the newest first: 3, 2, 1.
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "b", "Synth9", "synth10" }));

    list.sort (MKnownPluginList::sortByFileSystemLocation, true);
    // "/a" comes before "/z". Within "/a" Synth9 leads, though a plain comparison would put
    // "s10.vst3" before "s9.so".
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Synth9", "synth10", "b" }));
}

TEST (KnownPluginList, TreeGroupsByManufacturerWithOtherForBlankOnes)
{
    MKnownPluginList list;
    auto add = [&] (const char* name, const char* maker, const char* category)
    {
        auto d = makeType (name, juce::String ("/") + name + ".so");
        d.manufacturerName = maker;
        d.category = category;
        list.addType (d);
    };
    add ("One", "Maker", "Synth");
    // Two spaces must count as blank, just like the empty maker of "Four".
    add ("Two", "  ", "Effect");
    add ("Three", "Maker", "");
    add ("Four", "", "Effect");

    auto byMaker = list.createTree (MKnownPluginList::sortByManufacturer);
    ASSERT_EQ (byMaker->subFolders.size(), 2);
    // "Other" stands before "Maker" because the blank key is what gets sorted; the folder's name
    // is only put in its place.
    EXPECT_EQ (byMaker->subFolders[0]->folder, "Other");
    EXPECT_EQ (byMaker->subFolders[0]->plugins.size(), 2);
    EXPECT_EQ (byMaker->subFolders[1]->folder, "Maker");
    // "One" was added before "Three" and so stands behind it in the list; in the folder the name
    // order puts it first.
    EXPECT_EQ (byMaker->subFolders[1]->plugins[0].name, "One");
    EXPECT_TRUE (byMaker->plugins.isEmpty());

    auto byCategory = list.createTree (MKnownPluginList::sortByCategory);
    ASSERT_EQ (byCategory->subFolders.size(), 3);
    EXPECT_EQ (byCategory->subFolders[0]->folder, "Other");
    EXPECT_EQ (byCategory->subFolders[0]->plugins[0].name, "Three");
    EXPECT_EQ (byCategory->subFolders[1]->folder, "Effect");
    EXPECT_EQ (byCategory->subFolders[2]->folder, "Synth");

    // Sorting by name has no groups, so all four plug-ins lie directly in the root: Four, One,
    // Three, Two.
    auto flat = list.createTree (MKnownPluginList::sortAlphabetically);
    EXPECT_TRUE (flat->subFolders.isEmpty());
    EXPECT_EQ (flat->plugins.size(), 4);
    EXPECT_EQ (flat->plugins[0].name, "Four");
}

TEST (KnownPluginList, TreeByFolderDropsDriveLettersAndCollapsesEmptyFolders)
{
    MKnownPluginList list;
    list.addType (makeType ("a1", "C:\\Plugins\\A\\a1.dll"));
    // Differs from the first folder only in case, so both plug-ins must end up in one folder.
    list.addType (makeType ("a2", "c:\\plugins\\a\\a2.dll"));
    auto tree = list.createTree (MKnownPluginList::sortByFileSystemLocation);
    ASSERT_EQ (tree->subFolders.size(), 1);
    // "Plugins" holds no plug-in itself, only a folder, so it is left out and "A" moves up to the
    // root.
    EXPECT_EQ (tree->subFolders[0]->folder, "A");
    EXPECT_EQ (tree->subFolders[0]->plugins.size(), 2);

    MKnownPluginList two;
    two.addType (makeType ("x", "C:\\VST\\X\\x.dll"));
    two.addType (makeType ("y", "C:\\VST\\Y\\y.dll"));
    auto t2 = two.createTree (MKnownPluginList::sortByFileSystemLocation);
    // "VST" is left out in the same way even though it has two folders; both move up.
    ASSERT_EQ (t2->subFolders.size(), 2);
    EXPECT_EQ (t2->subFolders[0]->folder, "X");
    EXPECT_EQ (t2->subFolders[1]->folder, "Y");
    EXPECT_TRUE (t2->plugins.isEmpty());
}

TEST (KnownPluginList, TreeHoldsCopiesThatOutliveRemoval)
{
    MKnownPluginList list;
    list.addType (makeType ("Kept", "/k.so"));
    auto tree = list.createTree (MKnownPluginList::sortAlphabetically);
    // The tree was built before this, so it must hold its own descriptions and not point into the
    // list.
    list.clear();
    ASSERT_EQ (tree->plugins.size(), 1);
    EXPECT_EQ (tree->plugins[0].name, "Kept");
}

TEST (KnownPluginList, MenuIdsAreListIndexesPlusBaseAndTickFollowsIdentifier)
{
    MKnownPluginList list;
    list.addType (makeType ("Dup", "/d.so", 1, "VST"));
    list.addType (makeType ("Dup", "/d.vst3", 2, "VST3"));
    list.addType (makeType ("Alone", "/a.so", 3));

    juce::PopupMenu menu;
    // The list reads Alone, Dup (VST3), Dup (VST), so index 1 is the VST3 one. The tick goes by
    // identifier because the two share a name.
    auto ticked = list.getType (1)->createIdentifierString();   // the VST3 "Dup"
    list.addToMenu (menu, MKnownPluginList::sortAlphabetically, ticked);

    juce::StringArray texts;
    juce::Array<int> ids;
    int tickedId = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        ids.add (it.getItem().itemID);

        if (it.getItem().isTicked)
            tickedId = it.getItem().itemID;
    }

    // Equal names keep list order (the VST3 one was added later, so it stands first).
    EXPECT_EQ (texts, juce::StringArray ({ "Alone", "Dup (VST3)", "Dup (VST)" }));
    // An id is the base plus the index in the list. The list must therefore stay the same between
    // showing the menu and reading the choice.
    EXPECT_EQ (ids, juce::Array<int> ({ MKnownPluginList::menuIdBase, MKnownPluginList::menuIdBase + 1,
                                        MKnownPluginList::menuIdBase + 2 }));
    EXPECT_EQ (tickedId, MKnownPluginList::menuIdBase + 1);

    // Three types give the valid indexes 0 to 2. One id above or below that range gives -1, and so
    // does 0, which a popup menu returns when it is dismissed.
    EXPECT_EQ (list.getIndexChosenByMenu (MKnownPluginList::menuIdBase + 2), 2);
    EXPECT_EQ (list.getIndexChosenByMenu (MKnownPluginList::menuIdBase + 3), -1);
    EXPECT_EQ (list.getIndexChosenByMenu (MKnownPluginList::menuIdBase - 1), -1);
    EXPECT_EQ (list.getIndexChosenByMenu (0), -1);
}

TEST (KnownPluginList, SubMenusAreTickedWhenTheyHoldTheTickedPlugin)
{
    MKnownPluginList list;
    auto d = makeType ("In", "/in.so");
    d.manufacturerName = "Maker";
    list.addType (d);
    juce::PopupMenu menu;
    list.addToMenu (menu, MKnownPluginList::sortByManufacturer, d.createIdentifierString());

    // The iterator does not enter sub-menus by default, so the first item is the folder "Maker"
    // itself. Its tick leads the user to the chosen plug-in inside.
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Maker");
    EXPECT_TRUE (it.getItem().isTicked);
    EXPECT_NE (it.getItem().subMenu, nullptr);
}

TEST (KnownPluginList, CustomScannerResultsAreAddedAndReported)
{
    MKnownPluginList list;
    ChangeCounter changes (list);
    auto scanner = std::make_unique<FakeScanner>();
    // The list takes over the scanner, so this plain pointer is good only while the list keeps it.
    auto* fake = scanner.get();
    // The format name has to match that of NoFormat, a VST3 format, or the second scan below would
    // not report the type.
    fake->toReturn.add (makeType ("Found", "/f.so", 5, "VST3"));
    list.setCustomScanner (std::move (scanner));

    NoFormat format;
    juce::OwnedArray<PluginDescription> found;
    MScanStatusText status ("f");
    // The result is false although a type was found and listed, so `found` is what tells about
    // finds.
    EXPECT_FALSE (list.scanAndAddFile ("/f.so", true, found, format, status, nullptr));
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Found");
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Found" }));
    EXPECT_EQ (status.get(), "f seen");
    EXPECT_GE (changes.pump(), 1);

    // Listed, no rescan: the listed types of this format are reported and nothing is scanned.
    found.clear();
    list.scanAndAddFile ("/f.so", true, found, format, status, nullptr);
    EXPECT_EQ (fake->scans, 1);
    ASSERT_EQ (found.size(), 1);

    juce::VSTPluginFormat otherFormat;
    found.clear();
    // The file is listed, so it is not scanned again, but its type belongs to VST3 and is not
    // reported for a VST format.
    list.scanAndAddFile ("/f.so", true, found, otherFormat, status, nullptr);
    EXPECT_EQ (fake->scans, 1);
    EXPECT_TRUE (found.isEmpty());

    // The list passes the end of a scan on to its scanner, once per call.
    list.scanFinished();
    EXPECT_EQ (fake->finished, 1);
}

TEST (KnownPluginList, ScannerWithoutAnswerBlacklistsAndBlacklistedFilesAreSkipped)
{
    MKnownPluginList list;
    ChangeCounter changes (list);
    auto scanner = std::make_unique<FakeScanner>();
    auto* fake = scanner.get();
    list.setCustomScanner (std::move (scanner));
    NoFormat format;
    juce::OwnedArray<PluginDescription> found;
    MScanStatusText status;

    // An empty answer: neither listed nor blacklisted.
    list.scanAndAddFile ("/empty.so", true, found, format, status, nullptr);
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
    EXPECT_EQ (changes.pump(), 0);

    // From here on the scanner gives no answer, as when a plug-in crashes it, and the file is
    // blacklisted with one message.
    fake->answer = false;
    list.scanAndAddFile ("/crashes.so", true, found, format, status, nullptr);
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/crashes.so" }));
    EXPECT_EQ (changes.pump(), 1);

    // False asks for a rescan even of listed files, yet the blacklist comes first: the count stays
    // at 2, one for "/empty.so" and one for the first "/crashes.so".
    list.scanAndAddFile ("/crashes.so", false, found, format, status, nullptr);
    EXPECT_EQ (fake->scans, 2);
    EXPECT_TRUE (found.isEmpty());
}

TEST (KnownPluginList, SettingAScannerDeletesThePreviousOne)
{
    MKnownPluginList list;
    bool firstDeleted = false;
    auto first = std::make_unique<FakeScanner>();
    first->deleted = &firstDeleted;
    auto* raw = first.get();
    list.setCustomScanner (std::move (first));

    // This second owner of the same pointer works only because the list notices that it already
    // holds the scanner. Deleting the old one here would leave it with a dead pointer.
    list.setCustomScanner (std::unique_ptr<MKnownPluginList::CustomScanner> (raw));   // the same one again
    EXPECT_FALSE (firstDeleted);
    EXPECT_EQ (list.getCustomScanner(), raw);

    // Null takes the scanner away, and the list deletes it at once.
    list.setCustomScanner (nullptr);
    EXPECT_TRUE (firstDeleted);
    EXPECT_EQ (list.getCustomScanner(), nullptr);
}

TEST (KnownPluginList, FolderSearchWalksEachRealFolderOnceAndProbesOnlyFilesAndFolders)
{
    // Takes every ".so" for a plug-in and notes what it was asked to scan.
    struct RecordingFormat : juce::VST3PluginFormat
    {
        bool fileMightContainThisPluginType (const juce::String& f) override { return f.endsWith (".so"); }

        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& f) override
        {
            // Keeps the path as it was given, so a file reached through a link would show up under
            // another name.
            scanned.add (f);
            auto* d = results.add (new juce::PluginDescription());
            d->name = juce::File (f).getFileNameWithoutExtension();
            d->fileOrIdentifier = f;
            d->pluginFormatName = getName();
        }

        juce::StringArray scanned;
    };

    TempFolder root;
    auto plugins = root / "plugins";
    ASSERT_TRUE (plugins.getChildFile ("sub").createDirectory());
    plugins.getChildFile ("top.so").replaceWithText ("x");
    plugins.getChildFile ("sub/inner.so").replaceWithText ("x");
    // "a" and "b" lead back to the folder itself, and "sub/up" leads from the subfolder to its
    // parent. A walk that followed them without remembering the real folders would find the same
    // files again under paths such as "a/b/top.so".
    ASSERT_EQ (::symlink (".", plugins.getChildFile ("a").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", plugins.getChildFile ("b").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", plugins.getChildFile ("sub/up").getFullPathName().toRawUTF8()), 0);
    // A named pipe whose name looks like a plug-in. Opening one to read can wait forever for a
    // writer, so it must be dropped before the format is asked to scan it.
    ASSERT_EQ (::mkfifo (plugins.getChildFile ("x.so").getFullPathName().toRawUTF8(), 0600), 0);

    juce::AudioPluginFormatManager formats;
    auto* format = new RecordingFormat();
    // The manager takes ownership of the format; `format` stays valid to the end of the test
    // because `formats` does.
    formats.addFormat (format);
    MKnownPluginList list;
    juce::OwnedArray<PluginDescription> found;
    list.scanAndAddDragAndDroppedFiles (formats, { plugins.getFullPathName() }, found, nullptr);

    auto scanned = format->scanned;
    // The order in which a folder lists its files is not fixed, so the paths are sorted before
    // comparing.
    scanned.sort (false);
    juce::StringArray expected;
    expected.add (plugins.getChildFile ("sub/inner.so").getFullPathName());
    expected.add (plugins.getChildFile ("top.so").getFullPathName());
    EXPECT_EQ (scanned, expected);
    EXPECT_EQ (found.size(), 2);
    // The pipe is passed over and not treated as a failed plug-in.
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

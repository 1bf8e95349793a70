/*
 * Checks that engines sharing one plug-in list file do not lose each other's work. The fixture
 * writes a starting list and has two list file objects load it, each with its own list in memory,
 * so both begin from the same state. The tests then change and save on one side or both, and look
 * at the file through a fresh object or at the list that the save has merged. Others cover values
 * saved beside the list, a missing file, and a lock held by someone else.
 */
#include "plugins/list/MFileLock.h"
#include "plugins/list/MPluginListFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "TestTypes.h"
#include <gtest/gtest.h>

using mirvo::PluginDescription;

namespace
{
    // Each load reverses the list, so names are compared in sorted order wherever the order is not
    // what is tested.
    juce::StringArray sortedNames (const MKnownPluginList& list)
    {
        auto names = namesOf (list);
        names.sort (false);
        return names;
    }

    // Two engines on one data folder, each with its own list and list file object.
    struct TwoEnginesOnOneListFile : ::testing::Test
    {
        void SetUp() override
        {
            folder = temp.get();
            file = folder.getChildFile ("Plugins List.xml");

            MKnownPluginList start;
            // New types go to the front, so Shared and then Doomed makes the list [Doomed,
            // Shared].
            start.addType (makeType ("Shared"));
            start.addType (makeType ("Doomed"));
            MPluginListFile (file).saveList (start);

            a = std::make_unique<MPluginListFile> (file);
            b = std::make_unique<MPluginListFile> (file);
            // Both load before a test changes anything. What they load here is what a later save
            // can tell their own changes from.
            ASSERT_TRUE (a->loadList (listA));
            ASSERT_TRUE (b->loadList (listB));
        }

        void TearDown() override
        {
            a.reset();
            b.reset();
        }

        // What a third engine finds in the file: the type of typeFile and the last VST scan path.
        void expectFileHolds (const juce::String& typeFile, const juce::String& scanPath) const
        {
            MPluginListFile reader (file);
            MKnownPluginList reread;
            ASSERT_TRUE (reader.loadList (reread));
            EXPECT_NE (reread.getTypeForFile (typeFile), nullptr);
            EXPECT_EQ (reader.getValue ("lastPluginScanPath_VST"), scanPath);
        }

        // Declared first and so destroyed last, after the list file objects that work inside this
        // folder.
        TempFolder temp;
        juce::File folder, file;
        MKnownPluginList listA, listB;
        std::unique_ptr<MPluginListFile> a, b;
    };
}

TEST_F (TwoEnginesOnOneListFile, FileHoldsTheListInsidePropertiesAndLoadReversesIt)
{
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    auto* value = xml->getChildByName ("VALUE");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("name"), "pluginList");
    ASSERT_NE (value->getChildByName ("KNOWNPLUGINS"), nullptr);

    // Saved as [Doomed, Shared]; loading adds each at the front.
    EXPECT_EQ (listA.getType (0)->name, "Shared");
    EXPECT_EQ (listA.getType (1)->name, "Doomed");
}

TEST_F (TwoEnginesOnOneListFile, SavingKeepsTheOtherEnginesNewerResults)
{
    listB.addType (makeType ("Scanned by B"));
    listB.addToBlacklist ("/plugins/bad-for-b.so");
    auto changed = makeType ("Shared");
    changed.numPrograms = 9;
    listB.addType (changed);
    // Found by comparing whole descriptions, so this needs makeType() to give an equal one for the
    // same name.
    listB.removeType (listB.getTypes().indexOf (makeType ("Doomed")));
    ASSERT_TRUE (b->saveList (listB));

    listA.addType (makeType ("Scanned by A"));
    ASSERT_TRUE (a->saveList (listA));

    // The save changes listA as well as the file: B's new type comes in, and Doomed goes although
    // A still held it, because A had not touched it since loading.
    EXPECT_EQ (sortedNames (listA), juce::StringArray ({ "Scanned by A", "Scanned by B", "Shared" }));
    EXPECT_EQ (listA.getTypeForFile ("/plugins/Shared.so")->numPrograms, 9);
    EXPECT_EQ (listA.getBlacklistedFiles(), juce::StringArray ({ "/plugins/bad-for-b.so" }));

    MKnownPluginList reread;
    ASSERT_TRUE (MPluginListFile (file).loadList (reread));
    EXPECT_EQ (sortedNames (reread), sortedNames (listA));

    // B saves again: it takes A's addition and keeps its own.
    ASSERT_TRUE (b->saveList (listB));
    EXPECT_EQ (sortedNames (listB), sortedNames (listA));
}

TEST_F (TwoEnginesOnOneListFile, OwnChangesWinOverTheFileForTheSameType)
{
    auto byB = makeType ("Shared");
    byB.active = false;
    listB.addType (byB);
    b->saveList (listB);

    auto byA = makeType ("Shared");
    byA.topOfList = true;
    listA.addType (byA);
    a->saveList (listA);

    // The type is taken whole from the engine that saves last, not merged field by field: A's
    // topOfList is there, and B's active = false is gone.
    EXPECT_TRUE (listA.getTypeForFile ("/plugins/Shared.so")->topOfList);
    EXPECT_TRUE (listA.getTypeForFile ("/plugins/Shared.so")->active);
}

TEST_F (TwoEnginesOnOneListFile, SavingOtherValuesKeepsTheListInTheFile)
{
    listB.addType (makeType ("Scanned by B"));
    b->saveList (listB);

    // a still holds the list from before B's save. Writing the values must not put that older list
    // back.
    a->setValue ("lastPluginScanPath_VST", "/plugins");
    ASSERT_TRUE (a->saveValuesIfNeeded());

    expectFileHolds ("/plugins/Scanned by B.so", "/plugins");
}

TEST_F (TwoEnginesOnOneListFile, AChangedValueIsSavedSoonAfterwardsKeepingTheOtherEnginesList)
{
    listB.addType (makeType ("Scanned by B"));
    b->saveList (listB);

    a->setValue ("lastPluginScanPath_VST", "/later");
    // Opens the file anew on each call; a itself would answer with the value it has in memory.
    auto onDisk = [&] { return MPluginListFile (file).getValue ("lastPluginScanPath_VST"); };
    // Setting a value does not write at once, so the file still lacks it here.
    EXPECT_EQ (onDisk(), "");

    // 3000 ms after the change; the deadline leaves room for a loaded machine.
    waitFor ([&] { return onDisk() == "/later"; }, 20000);
    EXPECT_EQ (onDisk(), "/later");
    MPluginListFile reader (file);
    MKnownPluginList reread;
    ASSERT_TRUE (reader.loadList (reread));
    EXPECT_NE (reread.getTypeForFile ("/plugins/Scanned by B.so"), nullptr);
}

TEST (PluginListFile, MissingFileHoldsNoList)
{
    TempFolder temp;
    auto f = temp / "missing.xml";
    MKnownPluginList list;
    list.addType (makeType ("Untouched"));
    // A missing file is reported as false and leaves the caller's list as it was, instead of
    // emptying it.
    EXPECT_FALSE (MPluginListFile (f).loadList (list));
    EXPECT_EQ (list.getNumTypes(), 1);
}

TEST_F (TwoEnginesOnOneListFile, SaveThatCannotTakeTheLockWritesNothingAndIsRetriedLater)
{
    // With this timing a save gives up while the lock is still held, so the calls below return
    // false instead of blocking the test.
    a->setTiming ({ 50, 20 });
    const auto before = file.loadFileAsString();

    // Another engine holds the lock: neither save writes without it.
    auto held = std::make_unique<MFileLock> (folder.getChildFile (".Plugins List.xml.lock"));
    ASSERT_TRUE (held->enter (0));

    listA.addType (makeType ("Waiting"));
    EXPECT_FALSE (a->saveList (listA));
    a->setValue ("lastPluginScanPath_VST", "/waiting");
    EXPECT_FALSE (a->saveValuesIfNeeded());
    EXPECT_TRUE (a->hasPendingSave());

    // Runs the message loop with the lock still held, so a retry that falls due in this time has
    // to leave the file alone too.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (file.loadFileAsString(), before);

    // Once it is free, a retry on the message thread writes the list and the values.
    held.reset();
    ASSERT_TRUE (waitFor ([&] { return ! a->hasPendingSave(); }, 30000));
    expectFileHolds ("/plugins/Waiting.so", "/waiting");
}

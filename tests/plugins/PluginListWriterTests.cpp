/*
 * Checks the writer that saves the plug-in list in the background while the list goes on changing.
 * Each test changes the list, calls saveSoon(), and then waits with flush(), the writer's
 * destruction or a polled condition before it reads the file through a new object. Holding the
 * file lock from the test keeps a save waiting, which makes the overlap of saves and changes
 * repeatable.
 */
#include "plugins/list/MFileLock.h"
#include "plugins/list/MPluginListWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "TestTypes.h"
#include <gtest/gtest.h>

namespace
{
    struct PluginListWriter : ::testing::Test
    {
        juce::StringArray namesInFile() const
        {
            // The result of loadList() is not checked: a file that does not exist yet gives an
            // empty array.
            MPluginListFile reader (file);
            MKnownPluginList reread;
            reader.loadList (reread);
            auto names = namesOf (reread);
            names.sort (false);
            return names;
        }

        std::unique_ptr<MFileLock> holdLock() const
        {
            auto held = std::make_unique<MFileLock> (file.getSiblingFile (".Plugins List.xml.lock"));
            // EXPECT, because a function that returns a value cannot use gtest's fatal checks.
            EXPECT_TRUE (held->enter (0));
            return held;
        }

        // The order matters: file is built from temp, and listFile from file.
        TempFolder temp;
        juce::File file { temp / "Plugins List.xml" };
        MPluginListFile listFile { file };
        MKnownPluginList list;
    };
}

TEST_F (PluginListWriter, SavesWaitingBehindOneAnotherCoalesceAndTheFileEndsWithTheNewest)
{
    listFile.setTiming ({ 60000, 20 });
    MPluginListWriter writer (listFile, list);
    auto held = holdLock();

    for (int i = 0; i < 5; ++i)
    {
        list.addType (makeType ("Type " + juce::String (i)));
        writer.saveSoon();
    }

    // The lock must be free before flush(), which would otherwise wait for a save that this very
    // thread holds up.
    held.reset();
    writer.flush();

    // At most the first save had started before the others came; the four after it became one.
    EXPECT_LE (writer.getNumSaves(), 2);
    EXPECT_EQ (writer.getLastResult(), MPluginListWriter::SaveResult::saved);
    EXPECT_EQ (namesInFile(), juce::StringArray ({ "Type 0", "Type 1", "Type 2", "Type 3", "Type 4" }));
}

TEST_F (PluginListWriter, DestructionWritesTheSaveStillWaiting)
{
    {
        // The inner scope destroys the writer before the file is read; nothing else here waits for
        // the save.
        MPluginListWriter writer (listFile, list);
        list.addType (makeType ("Last"));
        writer.saveSoon();
    }

    EXPECT_EQ (namesInFile(), juce::StringArray ("Last"));
}

TEST_F (PluginListWriter, SaveThatCannotTakeTheLockIsReportedWritesNothingAndIsRetried)
{
    listFile.setTiming ({ 50, 20 });
    MPluginListWriter writer (listFile, list);
    // Declared after the writer and so destroyed before it: if an ASSERT leaves the test early,
    // the lock is free again when the writer's destructor writes what is waiting.
    auto held = holdLock();

    list.addType (makeType ("Waiting"));
    writer.saveSoon();
    ASSERT_TRUE (waitFor ([&] { return writer.getNumFailedSaves() > 0; }));
    EXPECT_EQ (writer.getLastResult(), MPluginListWriter::SaveResult::lockBusy);
    EXPECT_TRUE (writer.hasPendingSave());
    EXPECT_FALSE (file.existsAsFile());

    held.reset();
    ASSERT_TRUE (waitFor ([&] { return ! writer.hasPendingSave(); }, 30000));
    EXPECT_EQ (writer.getLastResult(), MPluginListWriter::SaveResult::saved);
    EXPECT_EQ (namesInFile(), juce::StringArray ("Waiting"));
}

// Another engine's type is taken into the live list, and no save made meanwhile drops it from the file.
TEST_F (PluginListWriter, AnotherEnginesTypeReachesTheListAndSurvivesLaterSaves)
{
    list.addType (makeType ("Mine"));
    listFile.saveList (list);
    {
        // Adds "Theirs" to the file behind the back of list, which still knows only "Mine".
        MPluginListFile other (file);
        MKnownPluginList otherList;
        other.loadList (otherList);
        otherList.addType (makeType ("Theirs"));
        ASSERT_TRUE (other.saveList (otherList));
    }

    listFile.setTiming ({ 60000, 20 });
    MPluginListWriter writer (listFile, list);
    auto held = holdLock();
    list.addType (makeType ("First"));
    writer.saveSoon();
    // Without this wait both requests could become one save, and the case of a copy made during a
    // running save would not occur.
    ASSERT_TRUE (waitFor ([&] { return writer.isSaving(); }));

    // Copied while the first save, which takes "Theirs" in, waits for the lock.
    list.addType (makeType ("Second"));
    writer.saveSoon();
    held.reset();
    writer.flush();
    // The second copy was made before "Theirs" reached the list. Its absence there must not count
    // as a removal, or this save would delete it from the file.
    EXPECT_EQ (namesInFile(), juce::StringArray ({ "First", "Mine", "Second", "Theirs" }));

    // The type reaches the live list some time after the save, so the list is polled before the
    // third save is made from it.
    ASSERT_TRUE (waitFor ([&] { return list.getTypeForFile ("/plugins/Theirs.so") != nullptr; }));
    writer.saveSoon();
    writer.flush();
    EXPECT_EQ (namesInFile(), juce::StringArray ({ "First", "Mine", "Second", "Theirs" }));
}

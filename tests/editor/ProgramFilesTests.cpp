// The program and bank files on the generated default data folder with the real processor: what each command
// writes and loads, the names refused as file names, writes that fail and the inert processor.
#include "editor/MProgramFiles.h"
#include "KnobFixture.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Runs the program and bank commands on real files and compares the disk, the bank list and the
// names in the model before and after. A command returns a report that tests false when there is
// nothing to tell, so EXPECT_FALSE on a command means that it raised no problem. Loaded data can
// reach the processor after the command has returned, so the tests poll for the result instead of
// reading it at once. The name of the current program serves as the marker for its content: it is
// set before a save, changed afterwards, and must come back with the load.
class ProgramFiles : public KnobFixture
{
protected:
    juce::String currentName()   { return processor->getProgramName (processor->getCurrentProgram()); }
    void rename (const juce::String& name)   { processor->changeProgramName (processor->getCurrentProgram(), name); }
    // Polls, because a load may take effect only after its command has returned.
    bool nameBecomes (const juce::String& name)   { return waitFor ([&] { return currentName() == name; }); }
    juce::File bankFile (const juce::String& name) const   { return banks().getChildFile (name + ".MirvoTQBank"); }
    juce::File banks() const   { return product.getChildFile ("Banks"); }
    // Returns a reference, so a test can list a bank that has no valid file. The position in this
    // list is the index that loadBank() takes.
    juce::StringArray& bankNames()   { return files->names.bankNames; }
};

TEST_F (ProgramFiles, CopyThenPasteBringsTheProgramBack)
{
    MProgramFiles programFiles (model());
    EXPECT_FALSE (programFiles.canPaste());
    EXPECT_FALSE (programFiles.pasteProgram()) << "nothing to paste is no problem";

    rename ("Copied");
    EXPECT_FALSE (programFiles.copyProgram());
    // The copy is kept as a file, and from then on canPaste() answers true.
    EXPECT_TRUE (product.getChildFile ("Extras/Copy.MirvoTQProgram").existsAsFile());
    EXPECT_TRUE (programFiles.canPaste());

    // Without a different name in between, the paste could not be told from doing nothing.
    rename ("Changed");
    EXPECT_FALSE (programFiles.pasteProgram());
    EXPECT_TRUE (nameBecomes ("Copied"));
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

TEST_F (ProgramFiles, ASavedProgramFileLoadsBackAndEnablesLoading)
{
    MProgramFiles programFiles (model());
    const auto folder = programFiles.getProgramsFolder();
    EXPECT_EQ (folder, product.getChildFile ("Programs"));

    struct Case { const char* file; bool enables; };
    // The files pile up in one folder from case to case, so the only case that enables loading has
    // to come last. Before it come no folder at all, the right extension in a subfolder, and the
    // wrong extension in the folder itself.
    for (const auto c : { Case { nullptr, false }, Case { "sub/A.MirvoTQProgram", false }, Case { "A.txt", false },
                          Case { "A.MirvoTQProgram", true } })
    {
        // create() also makes the missing parent folders, so the second case brings the programs
        // folder into being.
        if (c.file != nullptr)
            ASSERT_TRUE (folder.getChildFile (c.file).create().wasOk());
        EXPECT_EQ (programFiles.canLoadProgram(), c.enables) << (c.file != nullptr ? c.file : "no folder");
    }

    rename ("Saved");
    const auto file = folder.getChildFile ("Mine.MirvoTQProgram");
    EXPECT_FALSE (programFiles.saveProgram (file));
    rename ("Changed");
    EXPECT_FALSE (programFiles.loadProgram (file));
    EXPECT_TRUE (nameBecomes ("Saved"));

    // A missing file is reported by the call itself, and the current program stays as it was.
    const auto report = programFiles.loadProgram (folder.getChildFile ("Gone.MirvoTQProgram"));
    EXPECT_EQ (report.title, "Could not find the file!");
    EXPECT_EQ (currentName(), "Saved");
}

TEST_F (ProgramFiles, BanksAreSavedRenamedLoadedAndDeleted)
{
    MProgramFiles programFiles (model());
    rename ("In The Bank");
    // The second pass overwrites the file of the first and must not list the name again.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (programFiles.saveBank ("Mine"));
        EXPECT_TRUE (bankFile ("Mine").existsAsFile());
        EXPECT_EQ (bankNames(), juce::StringArray ({ "Default", "Mine" })) << "saved twice, listed once";
        EXPECT_EQ (model().getBankName(), "Mine");
    }

    EXPECT_FALSE (programFiles.renameBank ("Yours"));
    EXPECT_FALSE (bankFile ("Mine").exists());
    EXPECT_TRUE (bankFile ("Yours").existsAsFile());
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Default", "Yours" }));
    EXPECT_EQ (model().getBankName(), "Yours");

    rename ("Changed");
    // Sets the shown bank name back by hand, so that "Yours" below can only come from the load.
    // Index 1 is "Yours", after "Default".
    processor->getModelForTests().setBankName ("Default");
    EXPECT_FALSE (programFiles.loadBank (1));
    // Wait for the program first: the bank name and the pending state are settled only once the
    // load has gone through.
    EXPECT_TRUE (nameBecomes ("In The Bank"));
    EXPECT_EQ (model().getBankName(), "Yours");
    EXPECT_TRUE (processor->getJobInput().pendingState.isEmpty());

    // Takes no name: it deletes the bank the model currently shows, which the load has just made
    // "Yours".
    EXPECT_FALSE (programFiles.deleteBank());
    EXPECT_FALSE (bankFile ("Yours").exists());
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Default" }));
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

TEST_F (ProgramFiles, NamesThatAreNoPlainFileNameAreRefused)
{
    MProgramFiles programFiles (model());
    ASSERT_FALSE (programFiles.saveBank ("Mine"));
    // Taken after the valid save, so that anything a refused name writes or removes shows up as a
    // difference.
    const auto before = snapshot();
    // Covers empty and blank names, both kinds of slash, and double dots even inside a name.
    // getChildFile() would follow "../Escaped" or an absolute path out of the banks folder.
    for (const juce::String name : { "", "   ", "a/b", "a\\b", "..", "../Escaped", "x..y", "/tmp/Abs" })
    {
        EXPECT_FALSE (MProgramFiles::isUsableName (name)) << name;
        EXPECT_EQ (programFiles.getBankFile (name), juce::File()) << name;
        EXPECT_EQ (programFiles.saveBank (name).title, "Invalid Name!") << name;
        EXPECT_EQ (programFiles.renameBank (name).title, "Invalid Name!") << name;
        EXPECT_EQ (snapshot(), before) << name;
        EXPECT_EQ (model().getBankName(), "Mine") << name;
        EXPECT_EQ (bankNames(), juce::StringArray ({ "Default", "Mine" })) << name;
    }
    // Spaces and single dots are allowed.
    EXPECT_TRUE (MProgramFiles::isUsableName ("My Bank.2"));
}

TEST_F (ProgramFiles, RenamingToAnExistingBankIsRefused)
{
    MProgramFiles programFiles (model());
    ASSERT_FALSE (programFiles.saveBank ("A"));
    // Saved last, so "B" is the current bank and the one that the rename below applies to.
    ASSERT_FALSE (programFiles.saveBank ("B"));
    const auto before = snapshot();

    const auto report = programFiles.renameBank ("A");
    EXPECT_EQ (report.title, "Bank Already Exists!");
    EXPECT_EQ (report.text, "Can't continue...");
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (model().getBankName(), "B");
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Default", "A", "B" }));
}

TEST_F (ProgramFiles, TheDefaultBankTheEngineStartsWithIsNeitherRenamedNorDeleted)
{
    MProgramFiles programFiles (model());
    ASSERT_EQ (model().getBankName(), "Default");
    const auto before = snapshot();
    // "Other" is a usable and free name, so the refusal comes from the current bank being the
    // default one.
    EXPECT_EQ (programFiles.renameBank ("Other").title, "Default Bank Needed!");
    EXPECT_EQ (programFiles.deleteBank().title, "Default Bank Needed!");
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Default" }));
}

TEST_F (ProgramFiles, AWriteThatFailsLeavesTheOldFileAndIsReported)
{
    // The longest name whose file fits a directory entry: the temporary file beside it cannot be created.
    const auto name = juce::String::repeatedString ("x", 240);
    // With 240 characters the bank file name has 252 and the program file name exactly 255, the
    // usual limit for a directory entry. A longer temporary name beside them does not fit.
    const auto file = bankFile (name);
    ASSERT_TRUE (file.appendText ("old"));   // written in place, as no temporary file fits
    bankNames().add (name);

    MProgramFiles programFiles (model());
    auto report = programFiles.saveBank (name);
    EXPECT_EQ (report.title, "Could not write the file!");
    EXPECT_EQ (report.text, file.getFullPathName());
    // The old content survives because a save does not write straight into the existing file.
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (model().getBankName(), "Default");

    const auto program = product.getChildFile ("Programs").getChildFile (name + ".MirvoTQProgram");
    ASSERT_TRUE (program.create().wasOk());
    EXPECT_EQ (programFiles.saveProgram (program).title, "Could not write the file!");
    // The file was created empty, so a size of 0 shows that nothing of the failed save reached it.
    EXPECT_EQ (program.getSize(), 0);
    // One of the two is the file made above; the other came with the default data folder.
    EXPECT_EQ (banks().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no temporary left";
}

TEST_F (ProgramFiles, AMissingBankFileIsReportedAndLoadsNothing)
{
    MProgramFiles programFiles (model());
    bankNames().add ("Ghost");
    juce::MemoryBlock kept ("kept", 4);
    // Plants bytes as the pending state, so that a failed load which touched it would be noticed.
    model().swapPendingState (kept);

    const auto report = programFiles.loadBank (1);
    EXPECT_EQ (report.title, "Could not find the bank file!");
    EXPECT_EQ (report.text, bankFile ("Ghost").getFullPathName());
    EXPECT_EQ (model().getBankName(), "Default");
    EXPECT_EQ (processor->getJobInput().pendingState, juce::MemoryBlock ("kept", 4));
    model().swapPendingState (kept);   // the bytes left behind go
}

TEST_F (ProgramFiles, ADamagedOrUnreadableFileIsNamedWithItsCause)
{
    MProgramFiles programFiles (model());
    // The file exists and is listed, so the load gets past the check for a missing file and fails
    // on the content.
    ASSERT_TRUE (bankFile ("Broken").replaceWithText ("no bank at all"));
    bankNames().add ("Broken");
    const auto program = programFiles.getProgramsFolder().getChildFile ("Broken.MirvoTQProgram");
    // The programs folder does not exist on fresh data, and neither replaceWithText() for the file
    // nor mkfifo() should depend on it.
    ASSERT_TRUE (program.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (program.replaceWithText ("no program either"));
    const auto fifo = programFiles.getProgramsFolder().getChildFile ("Fifo.MirvoTQProgram");
    // A FIFO exists but is no regular file. A plain open for reading would block as long as nobody
    // writes to it, so the refusal must come before that.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Files that are there but do not parse: the warning says which one, the log keeps it.
    EXPECT_FALSE (programFiles.loadBank (bankNames().indexOf ("Broken")));
    EXPECT_FALSE (programFiles.loadProgram (program));
    for (const auto& file : { bankFile ("Broken"), program })
    {
        const auto shown = "Warning!|Error Loading State Information\n" + file.getFullPathName() + ": damaged";
        // The load calls above returned no report; the damage is found later and arrives as a
        // message, so it has to be waited for.
        EXPECT_TRUE (waitFor ([&] { return messages.contains (shown); })) << shown << "\n" << messages.joinIntoString ("\n");
        EXPECT_TRUE (logged (file.getFullPathName() + " refused: damaged"));
    }
    EXPECT_EQ (processor->getProgramName (0), "Sine") << "nothing of them was loaded";

    // A file that cannot be read at all is told at once, with why.
    const auto report = programFiles.loadProgram (fifo);
    EXPECT_EQ (report.title, "Could not read the file!");
    // The path appears twice: the first line names the file, and the cause on the second line
    // begins with the path again.
    EXPECT_EQ (report.text, fifo.getFullPathName() + "\n" + fifo.getFullPathName() + ": a FIFO, not a regular file");
    EXPECT_TRUE (logged ("refused " + fifo.getFullPathName() + ": a FIFO"));
}

TEST_F (ProgramFiles, AnInertProcessorReadsAndWritesNothing)
{
    MProgramFiles programFiles (model());
    // The saved bank and the copy give the delete, rename and paste below something to work on, so
    // that only the error message can be what stops them.
    ASSERT_FALSE (programFiles.saveBank ("Mine"));
    ASSERT_FALSE (programFiles.copyProgram());
    const auto before = snapshot();
    files->folder.setErrorMessage ("broken");

    EXPECT_FALSE (programFiles.canPaste());
    EXPECT_FALSE (programFiles.canLoadProgram());
    // From here on the commands return no report, just as they do on success. The snapshot and the
    // bank name below are what prove that nothing was done.
    EXPECT_FALSE (programFiles.deleteBank());
    EXPECT_FALSE (programFiles.renameBank ("Other"));
    EXPECT_FALSE (programFiles.saveBank ("New"));
    EXPECT_FALSE (programFiles.copyProgram());
    EXPECT_FALSE (programFiles.pasteProgram());
    EXPECT_FALSE (programFiles.loadBank (0));
    EXPECT_FALSE (programFiles.saveProgram (product.getChildFile ("Programs/P.MirvoTQProgram")));
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (model().getBankName(), "Mine");
    files->folder.setErrorMessage ({});
}

TEST_F (ProgramFiles, ABankFileHoldsItsNameAndABankThatDoesNotLoadKeepsTheNameShown)
{
    MProgramFiles programFiles (model());
    rename ("Banked");
    ASSERT_FALSE (programFiles.saveBank ("Test Bank"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (bankFile ("Test Bank").loadFileAsData (bytes));
    // The tail is "BANK" and a zero byte (5), then "Test Bank" and a zero byte (10), 15 bytes in
    // all. The length is passed explicitly because the literal has a zero byte inside.
    EXPECT_TRUE (juce::MemoryBlock (bytes.begin() + bytes.getSize() - 15, 15) == juce::MemoryBlock ("BANK\0Test Bank\0", 15))
        << "what a restarted engine gets back names the bank";

    ASSERT_TRUE (bankFile ("Broken").replaceWithText ("not a bank"));
    bankNames().add ("Broken");
    EXPECT_FALSE (programFiles.loadBank (bankNames().indexOf ("Broken")));
    // An empty pending name shows that the load has been dealt with. Checking the bank name
    // earlier could pass before the damaged file was even looked at.
    EXPECT_TRUE (waitFor ([this] { return processor->getJobInput().pendingBankName.isEmpty(); }));
    EXPECT_EQ (model().getBankName(), "Test Bank") << "the programs shown are still that bank's";
    EXPECT_EQ (currentName(), "Banked");
    juce::MemoryBlock none;
    // Swaps an empty block in, so the bytes of the damaged bank do not stay pending after the
    // test.
    model().swapPendingState (none);
}

/*
 * Drives the uninstall worker over a real temporary tree and compares its log text, counters,
 * files and registry values with what should be gone or kept. A test writes a list of files, and
 * runWorker then takes a plan from the start check, hands it to the worker, runs it and reads back
 * the closed log. The progress stub is both recorder and cancel switch, since the number of
 * recorded fractions decides when the worker is told to stop. Worker and tree live as long as one
 * test, so tests that loop over cases reuse both and must put back what an earlier case removed or
 * changed.
 */
#include "uninstaller/MStartCheck.h"
#include "uninstaller/MUninstallWorker.h"
#include "UninstallTree.h"

namespace
{
    /** Records the progress and asks to cancel once cancelAfter entries have been logged (never when < 0). */
    struct RecordingProgress : MUninstallWorker::Progress
    {
        explicit RecordingProgress (int cancelAfterIn = -1) : cancelAfter (cancelAfterIn) {}
        void setProgress (double fraction) override { fractions.push_back (fraction); }
        // Counts progress calls, so it relies on the worker reporting progress once per logged
        // entry. With cancelAfter 2 it answers false after the first entry, true after the second,
        // and stays true from then on.
        bool shouldCancel() override { return cancelAfter >= 0 && (int) fractions.size() >= cancelAfter; }

        int cancelAfter;
        std::vector<double> fractions;
    };

    // The test framework builds a new fixture for each test, so the tree, the registry file and
    // the worker start fresh there, but not between the cases of a loop inside one test.
    class WorkerTest : public UninstallTree
    {
    protected:
        /** Text with "@" standing for the data folder and "~" for the home folder (no trailing separators). */
        juce::String expand (const char* withMarks) const
        {
            // The order matters: the path put in for "@" is searched for "~" as well, so the
            // temporary folder's own path must not contain that character.
            return juce::String (withMarks).replace ("@", data).replace ("~", home);
        }

        juce::StringArray lines (std::initializer_list<const char*> withMarks) const
        {
            juce::StringArray result;
            // Empty strings are kept as empty lines, because they still count towards the list's
            // total.
            for (auto* line : withMarks)
                result.add (expand (line));
            return result;
        }

        /** Runs the worker on what the start page showed; returns the log as written. */
        juce::String runWorker (RecordingProgress& progress, bool removeDataFolder = false)
        {
            // The check is repeated on every call, so the plan matches the list, the data path and
            // the neighbouring folders as they are now.
            const auto check = MStartCheck::run (product);
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in
            // a function that returns the log.
            EXPECT_TRUE (check.canProceed) << check.text;
            worker.setPlan (check.plan);
            // Set on every run, since the worker is reused and would otherwise keep the choice of
            // an earlier case.
            worker.removeDataFolder = removeDataFolder;
            worker.run (progress);
            worker.log.close();
            return worker.log.readBack();
        }

        juce::String runWorker (bool removeDataFolder = false)
        {
            RecordingProgress progress;
            return runWorker (progress, removeDataFolder);
        }

        // The tail of a run that was not cancelled. Entries are separated by line feeds with none
        // after the last, so it can be appended to the text of the removed lines, which ends in
        // one.
        static juce::String closing (int removed)
        {
            return "     Removed keys\n \n \n>\n> Uninstaller Finished !\n      Total number of files/folders removed: "
                   + juce::String (removed);
        }

        /** The tree without the temporary folder, where the log goes. */
        static juce::StringArray withoutLogs (const juce::StringArray& entries)
        {
            // Drops the entry "tmp" itself as well as what is below it; the paths are relative to
            // the temporary folder, so the prefix test is enough.
            juce::StringArray kept;
            for (const auto& e : entries)
                if (! e.startsWith ("tmp"))
                    kept.add (e);
            return kept;
        }

        MUninstallWorker worker;
    };
}

// The first list line is a folder that goes whole and is logged as the data folder; later lines
// are single files, whose folder follows once nothing is left in it.
TEST_F (WorkerTest, LogsEveryLineAndCountsWhatWent)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> list;
        const char* log;   // "@" is the data folder, "~" the home folder
        // Files and folders both count. In the first case that is the programs folder, One.so,
        // Two.so and the emptied Effects folder: 1 + 1 + 1 + 1 = 4.
        int removed;
    };
    // Something already missing is logged and counted like something just removed. With "engine"
    // listed after its own programs folder, that folder appears twice, first as the data folder
    // and then as the emptied folder, which gives 3.
    const Case cases[] = {
        { "two files in one folder: the second takes the folder",
          { "@/Mirvo TQ/Process/App", "@/Shared/Effects/One.so", "@/Shared/Effects/Two.so" },
          "     Removed data folder: @/Mirvo TQ/Process/App\n     Removed: @/Shared/Effects/One.so\n"
          "     Removed: @/Shared/Effects/Two.so\n     Removed Folder: @/Shared/Effects\n", 4 },
        { "a missing product folder counts as removed",
          { "@/Mirvo TQ/Process/App/Gone" },
          "     Removed data folder: @/Mirvo TQ/Process/App/Gone\n", 1 },
        { "a file already gone is removed, and so is its missing folder",
          { "@/Mirvo TQ/Process/App", "@/Shared/Old/Gone.so" },
          "     Removed data folder: @/Mirvo TQ/Process/App\n     Removed: @/Shared/Old/Gone.so\n     Removed Folder: @/Shared/Old\n", 3 },
        { "files inside the product folder went with it",
          { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Process/App/engine" },
          "     Removed data folder: @/Mirvo TQ/Process/App\n     Removed: @/Mirvo TQ/Process/App/engine\n"
          "     Removed Folder: @/Mirvo TQ/Process/App\n", 3 },
        { "empty lines are skipped",
          { "@/Mirvo TQ/Process/App", "", "", "@/Shared/Scanner/scanner" },
          "     Removed data folder: @/Mirvo TQ/Process/App\n     Removed: @/Shared/Scanner/scanner\n"
          "     Removed Folder: @/Shared/Scanner\n", 3 },
        { "a folder is no file to remove",
          { "@/Mirvo TQ/Process/App", "~/.local/share/applications/Mirvo/Mirvo TQ" },
          "     Removed data folder: @/Mirvo TQ/Process/App\n!     Could not remove: ~/.local/share/applications/Mirvo/Mirvo TQ\n", 1 },
        { "a product folder that cannot go is logged and not counted",
          { "@/Mirvo TQ/Process/App/engine/sub" },
          "!     Could not remove data folder: @/Mirvo TQ/Process/App/engine/sub\n", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeList (lines (c.list));
        // The run happens inside this comparison, so the counters below must be read after it.
        EXPECT_EQ (runWorker(), expand (c.log) + closing (c.removed));
        // An exact match in a reused worker also shows that the count starts from zero on each
        // run. The list files and the menu folder are removed too but are not part of it.
        EXPECT_EQ (worker.removedCount.load(), c.removed);
        // Lines done is not the number of removals: the case with empty lines has 4 lines and 3
        // removals, and the empty ones still count as done.
        EXPECT_EQ (worker.linesDone.load(), (juce::int64) c.list.size());
        EXPECT_EQ (worker.totalLines.load(), (juce::int64) c.list.size());
        EXPECT_FALSE (exists ("data/Mirvo TQ files.txt"));
        EXPECT_FALSE (exists ("data/Mirvo TQ files.dat"));

        // The next case starts from a whole tree again.
        (temp / "data/Mirvo TQ/Process/App").createDirectory();
        for (auto* file : { "data/Mirvo TQ/Process/App/engine", "data/Shared/Effects/One.so", "data/Shared/Effects/Two.so",
                            "data/Shared/Scanner/scanner" })
        {
            (temp / file).getParentDirectory().createDirectory();
            write (file, "x");
        }
        // The rewritten file has lost its execute bit. Without a ".so" name, the scanner needs
        // that bit to pass as a program that may be removed from a shared folder.
        makeProgram ("data/Shared/Scanner/scanner");
        (temp / "home/.local/share/applications/Mirvo/Mirvo TQ").createDirectory();
    }
}

TEST_F (WorkerTest, ProgressRisesToTheWholeList)
{
    writeList (lines ({ "@/Mirvo TQ/Process/App", "", "@/Shared/Effects/One.so", "@/Shared/Effects/Two.so" }));
    RecordingProgress progress;
    runWorker (progress);
    // An ASSERT, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE (progress.fractions.empty());
    // One of four lines is done: the empty line is part of the total, otherwise this would be a
    // third.
    EXPECT_DOUBLE_EQ (progress.fractions.front(), 0.25);
    // Equal neighbours pass, which matters because one line can log two entries: Two.so and then
    // its emptied folder.
    EXPECT_TRUE (std::is_sorted (progress.fractions.begin(), progress.fractions.end()));
    EXPECT_DOUBLE_EQ (progress.fractions.back(), 1.0);
}

TEST_F (WorkerTest, RemovesTheProductsRegistryValuesAndMenuFolderButNothingOfOthers)
{
    const auto key = MUninstallPlaces::registryKey (product);
    for (const auto& name : MUninstallPlaces::productValueNames())
        ASSERT_TRUE (MRegistry::setString (key, name, "1"));
    // An empty name stands for the key's default value, which has to go although it is tested
    // apart from the named values.
    ASSERT_TRUE (MRegistry::setString (key, {}, "default"));
    ASSERT_TRUE (MRegistry::setString (key, "LastW", "kept: not the installer's"));
    // The same value name under another product's key, to show that removal is bound to the key
    // and not just to the name.
    ASSERT_TRUE (MRegistry::setString (MUninstallPlaces::registryKey ("Mirvo Other"), "InstallFX", "1"));
    write ("home/.local/share/applications/Mirvo/Mirvo Other.desktop", "other");
    writeList (lines ({ "@/Mirvo TQ/Process/App" }));

    runWorker();

    // Pins the size of the list, because the loops over it would still pass if names were dropped
    // from it.
    EXPECT_EQ (MUninstallPlaces::productValueNames().size(), 18);
    for (const auto& name : MUninstallPlaces::productValueNames())
        EXPECT_FALSE (MRegistry::valueExists (key, name)) << name;
    EXPECT_FALSE (MRegistry::valueExists (key, {}));
    EXPECT_TRUE (MRegistry::valueExists (key, "LastW"));
    EXPECT_TRUE (MRegistry::valueExists (MUninstallPlaces::registryKey ("Mirvo Other"), "InstallFX"));
    EXPECT_FALSE (exists ("home/.local/share/applications/Mirvo/Mirvo TQ"));
    EXPECT_TRUE (exists ("home/.local/share/applications/Mirvo/Mirvo Other.desktop"));
}

TEST_F (WorkerTest, TheSharedDataFolderStaysUnlessChosen)
{
    const auto engineKey = MUninstallPlaces::registryKey ("Mirvo Engine");
    ASSERT_TRUE (MRegistry::setString (engineKey, {}, "default"));

    // Keeping comes first, since removing destroys the data folder. The second pass needs no new
    // programs folder: a missing one still counts as removed, so the count is 1 both times.
    for (const bool remove : { false, true })
    {
        SCOPED_TRACE (remove ? "REMOVE" : "KEEP");
        writeList (lines ({ "@/Mirvo TQ/Process/App" }));
        const auto log = runWorker (remove);
        const auto removedLine = "     Removed Mirvo Engine Data Folder: " + data + "/";
        // Including the next entry in the search fixes the position too: the data folder goes
        // after the listed lines and directly before the registry keys are reported.
        EXPECT_EQ (log.contains (removedLine + "\n     Removed keys"), remove) << log;
        EXPECT_EQ (exists ("data"), ! remove);
        EXPECT_EQ (exists ("data/Shared/Scanner/scanner"), ! remove);
        // In the first pass this value must survive for the product's sake and for the test's, as
        // the second pass finds its list through it.
        EXPECT_EQ (MRegistry::valueExists (engineKey, "Data Path"), ! remove);
        EXPECT_EQ (MRegistry::valueExists (engineKey, {}), ! remove);
        EXPECT_EQ (worker.removedCount.load(), 1) << "the data folder is not counted";
        EXPECT_TRUE (exists ("outside/secret.txt"));
    }
}

TEST_F (WorkerTest, ACancelStopsBetweenLinesAndKeepsWhatWasRemoved)
{
    const auto key = MUninstallPlaces::registryKey (product);
    ASSERT_TRUE (MRegistry::setString (key, "InstallFX", "1"));
    writeList (lines ({ "@/Mirvo TQ/Process/App", "@/Shared/Effects/One.so", "@/Shared/Effects/Two.so" }));

    RecordingProgress progress (2);   // cancelled once the first listed file was logged
    const auto log = runWorker (progress);

    // The log stops without a final line feed and without the closing entries. Two.so is still in
    // Effects, so no folder entry comes after One.so.
    EXPECT_EQ (log, juce::String ("     Removed data folder: @/Mirvo TQ/Process/App\n     Removed: @/Shared/Effects/One.so").replace ("@", data));
    // A cancel is not reported as an error.
    EXPECT_TRUE (worker.errorText.isEmpty());
    EXPECT_FALSE (exists ("data/Mirvo TQ/Process/App"));
    EXPECT_FALSE (exists ("data/Shared/Effects/One.so"));
    EXPECT_TRUE (exists ("data/Shared/Effects/Two.so"));
    // Registry values are removed after the list has been worked through, so a cancel among the
    // lines leaves them in place.
    EXPECT_TRUE (MRegistry::valueExists (key, "InstallFX"));
}

TEST_F (WorkerTest, WhateverACancelLeavesALaterRunFinishes)
{
    const auto key = MUninstallPlaces::registryKey (product);
    ASSERT_TRUE (MRegistry::setString (key, "InstallFX", "1"));
    writeList (lines ({ "@/Mirvo TQ/Process/App", "@/Shared/Effects/One.so", "@/Shared/Effects/Two.so", "@/Shared/Scanner/scanner" }));

    // Each run starts again at the first line, and entries that are already gone are logged again.
    // The limits 1, 2 and 3 therefore reach the programs folder, One.so and Two.so in turn, and
    // the scanner is left for the final run.
    for (int cancelAfter = 1; cancelAfter <= 3; ++cancelAfter)
    {
        SCOPED_TRACE (cancelAfter);
        RecordingProgress cancelling (cancelAfter);
        runWorker (cancelling);
        EXPECT_TRUE (exists ("data/Mirvo TQ files.txt")) << "the list stays for the next run";
        EXPECT_TRUE (exists ("data/Mirvo TQ files.dat"));
    }

    // The same worker runs to the end after three cancelled runs, so no cancelled state may carry
    // over.
    runWorker();
    EXPECT_TRUE (worker.errorText.isEmpty()) << worker.errorText;
    for (auto* gone : { "data/Mirvo TQ/Process/App", "data/Shared/Effects", "data/Shared/Scanner", "data/Mirvo TQ files.txt",
                        "data/Mirvo TQ files.dat", "home/.local/share/applications/Mirvo/Mirvo TQ" })
        EXPECT_FALSE (exists (gone)) << gone;
    EXPECT_FALSE (MRegistry::valueExists (key, "InstallFX"));
    EXPECT_EQ ((temp / "data/Mirvo TQ/Main Settings.xml").loadFileAsString(), "<settings/>") << "the user's settings stay";
}

TEST_F (WorkerTest, SharedFilesStayWhileAnotherProductsFolderIsThere)
{
    struct Case
    {
        const char* name;
        std::function<void (WorkerTest&)> prepare;
        // True when the shared files are expected to be removed, false when they must be kept and
        // logged as kept.
        bool sharedGo;
    };
    // A folder of another product blocks the removal even when its name starts with a dot, while
    // "Extras/Bridged Data" does not. The last case shows that the product's own folder need not
    // exist for the others to be respected.
    const Case cases[] = {
        { "the last product", [] (WorkerTest&) {}, true },
        { "the last product beside the bridge's data", [] (WorkerTest& t) { (t.temp / "data/Extras/Bridged Data").createDirectory(); }, true },
        { "another product", [] (WorkerTest& t) { (t.temp / "data/Mirvo Other").createDirectory(); }, false },
        { "another product in a hidden folder", [] (WorkerTest& t) { (t.temp / "data/.Mirvo Other").createDirectory(); }, false },
        { "another product's folder the only one left",
          [] (WorkerTest& t) { (t.temp / "data/Mirvo Other").createDirectory(); (t.temp / "data/Mirvo TQ").deleteRecursively(); }, false },
    };
    const juce::StringArray shared { "data/Shared/Effects/One.so", "data/Shared/Scanner/scanner", "data/Bridge/bridge" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rebuilds what the previous case removed. "data/Bridge" is not part of the fixture's tree
        // and is created here the first time.
        for (auto* folder : { "data/Mirvo TQ/Process/App", "data/Shared/Effects", "data/Shared/Scanner", "data/Bridge" })
            (temp / folder).createDirectory();
        for (const auto& file : shared)
        {
            write (file.toRawUTF8(), "x");
            // The scanner and the bridge have no ".so" name and count as programs by their execute
            // bit.
            makeProgram (file.toRawUTF8());
        }
        write ("data/Mirvo TQ/Mirvo TQ 64", "standalone");
        write ("data/Mirvo TQ/Main Settings.xml", "<settings/>");
        writeList (lines ({ "@/Mirvo TQ/Process/App", "@/Shared/Effects/One.so", "@/Mirvo TQ/Mirvo TQ 64",
                            "@/Shared/Scanner/scanner", "@/Bridge/bridge" }));
        // Runs after the rebuild, because one case deletes the product folder again, and before
        // the check, which looks at the folders it leaves.
        c.prepare (*this);

        // The start page lists only what goes.
        const auto check = MStartCheck::run (product);
        ASSERT_TRUE (check.canProceed) << check.text;
        EXPECT_EQ (check.text.contains ("/Shared/Effects/One.so"), c.sharedGo) << check.text;
        EXPECT_EQ (check.text.contains ("/Bridge/bridge"), c.sharedGo) << check.text;
        // The product's own program is listed in every case, even where its folder is already
        // gone.
        EXPECT_TRUE (check.text.contains ("/Mirvo TQ/Mirvo TQ 64")) << check.text;

        const auto log = runWorker();
        for (const auto& file : shared)
        {
            EXPECT_EQ (exists (file.toRawUTF8()), ! c.sharedGo) << file;
            const auto kept = "     Kept for the other Mirvo products: " + path (file.toRawUTF8()) + "\n";
            EXPECT_EQ (log.contains (kept), ! c.sharedGo) << log;
        }
        EXPECT_FALSE (exists ("data/Mirvo TQ/Mirvo TQ 64")) << "the product's own program goes either way";
        EXPECT_FALSE (exists ("data/Mirvo TQ/Process/App"));

        // Left in place, "data/Mirvo Other" would make the hidden folder case pass without testing
        // the hidden name.
        for (auto* folder : { "data/Mirvo Other", "data/.Mirvo Other", "data/Extras" })
            (temp / folder).deleteRecursively();
    }
}

TEST_F (WorkerTest, TheProductsPluginsGoWithTheirBundleAndThePluginFoldersStay)
{
    for (auto* folder : { "home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux", "home/.vst3/Mirvo TQ 64.vst3/Contents/Resources",
                          "home/.vst3/Other 64.vst3/Contents/x86_64-linux", "home/.vst" })
        ASSERT_TRUE ((temp / folder).createDirectory());
    write ("home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/Mirvo TQ 64.so", "vst3");
    write ("home/.vst3/Mirvo TQ 64.vst3/Contents/Resources/moduleinfo.json", "{}");
    write ("home/.vst3/Other 64.vst3/Contents/x86_64-linux/Other 64.so", "other");
    write ("home/.vst/Mirvo TQ 64.so", "vst2");
    const auto vst3 = home + "/.vst3/Mirvo TQ 64.vst3/Contents";
    // The first line must be the programs folder, as in the other lists; the bundle's two files
    // sit in sibling folders, so their common parent empties only with the second.
    writeList ({ programs, vst3 + "/x86_64-linux/Mirvo TQ 64.so", vst3 + "/Resources/moduleinfo.json",
                 home + "/.vst/Mirvo TQ 64.so" });

    // The climb goes up while folders become empty and ends at the bundle. The count is 1 programs
    // folder, 2 files with their 2 folders, "Contents", the bundle and the single plug-in in
    // ".vst": 1 + 4 + 2 + 1 = 8.
    EXPECT_EQ (runWorker(),
               "     Removed data folder: " + programs + "\n"
               "     Removed: " + vst3 + "/x86_64-linux/Mirvo TQ 64.so\n     Removed Folder: " + vst3 + "/x86_64-linux\n"
               "     Removed: " + vst3 + "/Resources/moduleinfo.json\n     Removed Folder: " + vst3 + "/Resources\n"
               "     Removed Folder: " + vst3 + "\n     Removed Folder: " + home + "/.vst3/Mirvo TQ 64.vst3\n"
               "     Removed: " + home + "/.vst/Mirvo TQ 64.so\n" + closing (8));
    EXPECT_FALSE (exists ("home/.vst3/Mirvo TQ 64.vst3"));
    EXPECT_FALSE (exists ("home/.vst/Mirvo TQ 64.so"));
    EXPECT_TRUE (exists ("home/.vst3/Other 64.vst3/Contents/x86_64-linux/Other 64.so"));
    // This folder is empty by now, so its survival shows that the climb stops below it.
    EXPECT_TRUE (exists ("home/.vst")) << "the plug-in folders are the user's";
}

TEST_F (WorkerTest, ACancelDuringTheClosingEntriesLeavesTheRestOut)
{
    writeList (lines ({ "@/Mirvo TQ/Process/App" }));
    RecordingProgress progress (3);   // data folder line, "Removed keys", " "
    // The expected text ends in the single blank that is the third entry; the cancel is obeyed
    // between closing entries just as between lines.
    EXPECT_EQ (runWorker (progress),
               juce::String ("     Removed data folder: @/Mirvo TQ/Process/App\n     Removed keys\n ").replace ("@", data));
}

TEST_F (WorkerTest, FailuresBeforeTheRunRemoveNothing)
{
    struct Case
    {
        const char* name;
        // Changes the tree after the start check has accepted it and before the worker runs.
        std::function<void (UninstallTree&)> spoil;
        const char* error;
    };
    // The recorded size is what exposes an edited list: "/" is 1 byte long and no longer matches.
    // A size file of 4 bytes is too short for the 8-byte number and gives the same error.
    const Case cases[] = {
        { "list gone meanwhile", [] (UninstallTree& t) { (t.temp / "data/Mirvo TQ files.txt").deleteFile(); },
          "! ERROR !\n\nCould not access the list of files!\n\nUninstall Failed!" },
        { "data path moved meanwhile", [] (UninstallTree& t) { t.setDataPath (t.path ("outside")); },
          "! ERROR !\n\nCould not access the list of files!\n\nUninstall Failed!" },
        { "list edited meanwhile", [] (UninstallTree& t) { t.write ("data/Mirvo TQ files.txt", "/"); },
          "! ERROR !\n\nCould not access the list of files (wrong checksum)!\n\nUninstall Failed!" },
        { "size file cut short", [] (UninstallTree& t) { t.write ("data/Mirvo TQ files.dat", "1234"); },
          "! ERROR !\n\nCould not access the list of files (wrong checksum)!\n\nUninstall Failed!" },
        { "no temporary folder for the log", [] (UninstallTree& t) { (t.temp / "tmp").deleteRecursively(); },
          "! ERROR !\n\nCould not create or access the Data Folder!\n\nUninstall Failed!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Undoes the case that moves the data path, so that the list written below is found again.
        setDataPath (data);
        (temp / "tmp").createDirectory();
        writeList (lines ({ "@/Mirvo TQ/Process/App", "@/Shared/Effects/One.so" }));
        // Check and run are kept apart here, unlike in runWorker, so that the plan is already
        // fixed when the tree is spoiled.
        const auto check = MStartCheck::run (product);
        ASSERT_TRUE (check.canProceed) << check.text;

        c.spoil (*this);
        // Taken after the spoiling, so a difference later can come only from the run.
        const auto before = snapshot();
        RecordingProgress progress;
        worker.setPlan (check.plan);
        // Asks for the widest removal, so even the whole data folder would be at stake if the run
        // went on after the error.
        worker.removeDataFolder = true;
        worker.run (progress);
        EXPECT_EQ (worker.errorText, c.error);
        EXPECT_EQ (worker.removedCount.load(), 0);
        // The registry file lies in the temporary folder too, so this comparison covers its
        // contents along with the files.
        EXPECT_EQ (withoutLogs (snapshot()), withoutLogs (before));
    }
}

TEST_F (WorkerTest, TheLogIsPrivateAndCannotBeRedirected)
{
    // A link planted at the old shared name changes nothing: the log is made in a new private folder.
    ASSERT_EQ (::symlink (path ("outside/secret.txt").toRawUTF8(), path ("tmp/uninstall log.txt").toRawUTF8()), 0);
    writeList (lines ({ "@/Mirvo TQ/Process/App" }));
    runWorker();

    const juce::File log (worker.log.getPath());
    EXPECT_TRUE (log.existsAsFile());
    // The log's folder must be below "tmp" and not "tmp" itself, which would put the log back in a
    // shared place.
    EXPECT_TRUE (log.getParentDirectory().isAChildOf (temp / "tmp"));
    struct stat st {};
    ASSERT_EQ (::stat (log.getParentDirectory().getFullPathName().toRawUTF8(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for group and others.
    EXPECT_EQ (st.st_mode & 0777, 0700u);
    EXPECT_EQ ((temp / "outside/secret.txt").loadFileAsString(), "keep me");

    // Removing the log must also take away the folder made for it.
    worker.log.remove();
    EXPECT_FALSE (log.getParentDirectory().exists());
}

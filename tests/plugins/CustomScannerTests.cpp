/*
 * Checks how plug-in descriptions are fetched through helper programs that run as separate
 * processes. Shell scripts in a temporary folder stand in for those programs: the scanner leaves a
 * request file there, starts a script and collects the numbered result files it drops. What a
 * script did shows in the files it leaves behind, and what the scanner made of it in the results,
 * the status text and the returned answer, where false makes the plug-in list blacklist the file.
 * Scripts must be installed before a scan starts. Cancelling and sharing the folder are tested
 * with scans on their own threads.
 */
#include "plugins/list/MCustomScanner.h"
#include "plugins/list/MScanFiles.h"
#include "tests/support/TempFolder.h"
#include "TestTypes.h"
#include <gtest/gtest.h>
#include <signal.h>

using mirvo::PluginDescription;

namespace
{
    // A data folder's "Shared" folder whose scanner folder holds shell scripts under the scanner programs'
    // names. "copy" scanners copy prepared result files from their template folder.
    struct FakeScannerFolder : ::testing::Test
    {
        void SetUp() override
        {
            shared = temp.get();
            scannerFolder = shared.getChildFile ("Scanner");
            ASSERT_TRUE (scannerFolder.createDirectory());
            scanner = std::make_unique<MCustomScanner> (shared.getFullPathName() + "/");
            // The two numbers multiply: 10 ms times 50 is 500 ms. Four attempts that all hang thus
            // end after about two seconds.
            scanner->setTiming ({ 10, 50 });   // half a second per attempt
        }

        void install (const juce::String& program, const juce::String& body)
        {
            auto f = scannerFolder.getChildFile (program);
            // The script logs its name before the body runs, so a run that crashes or hangs is
            // counted too. It finds its folder through $0 and does not depend on the working
            // directory. The null line ending matters: JUCE would otherwise write CR LF, and the
            // system would look for an interpreter whose name ends in a carriage return.
            f.replaceWithText ("#!/bin/sh\nd=$(dirname \"$0\")\necho " + program + " >> \"$d/runs\"\n" + body + "\n", false, false, nullptr);
            f.setExecutePermission (true);
        }

        // The results wait in a template folder and reach the scanner's folder only when the
        // script runs. The template folder is not emptied, so a second call with fewer types would
        // still copy the earlier extra files.
        void installCopying (const juce::String& program, const juce::Array<PluginDescription>& types)
        {
            auto tpl = scannerFolder.getChildFile ("tpl-" + program);
            tpl.createDirectory();

            for (int i = 0; i < types.size(); ++i)
                MScanFiles::writeResult (tpl, i, types.getReference (i));

            // The star stands outside the quotes so that the shell expands it. The final exit 0
            // makes the script succeed even when there was nothing to copy.
            install (program, "cp \"$d/tpl-" + program + "\"/* \"$d\"/ 2>/dev/null\nexit 0");
        }

        // The programs started so far, in order. The log is missing until a script has run, which
        // gives an empty list.
        juce::StringArray runs() const
        {
            juce::StringArray lines;
            auto f = scannerFolder.getChildFile ("runs");

            if (f.existsAsFile())
                f.readLines (lines);

            // The log ends with a line break, which can read as one more, empty line and would
            // count as a run.
            lines.removeEmptyStrings();
            return lines;
        }

        // Clears the results of the scan before but leaves the status text alone, so a test that
        // scans twice sets the text again itself. The path need not exist, as the scripts never
        // open it.
        bool scan (const juce::String& file = "/plugins/x.so")
        {
            results.clear();
            return scanner->findPluginTypesFor (format, results, file, status, nullptr);
        }

        // Declared first and so destroyed last: the folder outlives the scanner that works in it.
        TempFolder temp;
        juce::File shared, scannerFolder;
        std::unique_ptr<MCustomScanner> scanner;
        juce::VST3PluginFormat format;
        juce::OwnedArray<PluginDescription> results;
        MScanStatusText status { "Scanning" };
    };

    using MCustomScannerFiles = FakeScannerFolder;
}

TEST_F (MCustomScannerFiles, FirstAttemptResultsAre64BitAndNotBridged)
{
    installCopying ("MirvoProbeHostD", { makeType ("A", 10), makeType ("B", 11), makeType ("C", 12) });

    EXPECT_TRUE (scan());
    ASSERT_EQ (results.size(), 3);
    EXPECT_EQ (results[0]->name, "A");
    EXPECT_EQ (results[2]->uid, 12);

    for (auto* r : results)
    {
        // The program that ran decides both flags: MirvoProbeHostD gives 64-bit types without a
        // bridge, MirvoProbeHostD32 the opposite.
        EXPECT_FALSE (r->is32Bits);
        EXPECT_TRUE (r->dontBridge);
    }

    EXPECT_EQ (runs(), juce::StringArray ({ "MirvoProbeHostD" }));
    EXPECT_EQ (status.get(), "Scanning\n\nAttempt 1/4");
    // Result and request files are both removed after use, so the next scan does not take them for
    // its own.
    EXPECT_FALSE (MScanFiles::getResultFile (scannerFolder, 0).exists());
    EXPECT_FALSE (MScanFiles::getRequestFile (scannerFolder).exists());
}

TEST_F (MCustomScannerFiles, RequestIsThePathAloneInUtf8)
{
    // The script copies the request while it runs, because the scanner has deleted it by the time
    // scan() returns.
    install ("MirvoProbeHostD", "cp \"$d/ScanThis.dat\" \"$d/seen.dat\"");
    // The literal is split after \x89 because the "c" that follows is a hex digit and would be
    // read as part of the escape.
    const juce::String path (juce::CharPointer_UTF8 ("/plug ins/\xc3\x89" "cho \"1\".so"));
    scan (path);

    juce::MemoryBlock seen;
    ASSERT_TRUE (scannerFolder.getChildFile ("seen.dat").loadFileAsData (seen));
    EXPECT_EQ (seen.toString(), path);
    EXPECT_EQ (seen.getSize(), strlen (path.toRawUTF8()));   // no byte-order mark, no line ending
}

TEST_F (MCustomScannerFiles, NoResultsAlternatesProgramsFourTimesThenGivesNoAnswer)
{
    install ("MirvoProbeHostD", "exit 1");
    // One program fails by its exit code and the other dies from a signal; both must count as a
    // failed attempt.
    install ("MirvoProbeHostD32", "kill -SEGV $$");
    // Both programs end by themselves: each attempt may take up to a minute to start and fail, so a loaded
    // machine does not turn a slow start into a time-out.
    scanner->setTiming ({ 10, 6000 });

    EXPECT_FALSE (scan());
    EXPECT_TRUE (results.isEmpty());
    // Odd attempts use the first program and even ones the 32-bit program.
    EXPECT_EQ (runs(), juce::StringArray ({ "MirvoProbeHostD", "MirvoProbeHostD32", "MirvoProbeHostD", "MirvoProbeHostD32" }));
    EXPECT_EQ (status.get(), "Scanning\n\nAttempt 4/4");
}

TEST_F (MCustomScannerFiles, MissingProgramsCountAsFailedAttempts)
{
    EXPECT_FALSE (scan());
    EXPECT_EQ (status.get(), "Scanning\n\nAttempt 4/4");

    // Only the 32-bit scanner present: its first run (attempt 2) answers, marked 32-bit and bridged.
    installCopying ("MirvoProbeHostD32", { makeType ("Old") });
    status.set ("Scanning");
    EXPECT_TRUE (scan());
    ASSERT_EQ (results.size(), 1);
    EXPECT_TRUE (results[0]->is32Bits);
    EXPECT_FALSE (results[0]->dontBridge);
    EXPECT_EQ (status.get(), "Scanning\n\nAttempt 2/4");
}

TEST_F (MCustomScannerFiles, CrashingScannerIsFollowedByTheOtherProgram)
{
    install ("MirvoProbeHostD", "kill -SEGV $$");
    installCopying ("MirvoProbeHostD32", { makeType ("Survivor") });

    EXPECT_TRUE (scan());
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->name, "Survivor");
}

// Results are read from index 0 up to the first missing file. With files 0 and 2 present, reading
// stops at 1, so file 2 is neither read nor deleted.
TEST_F (MCustomScannerFiles, GapEndsTheResultsAndLeavesLaterFiles)
{
    auto tpl = scannerFolder.getChildFile ("tpl-MirvoProbeHostD");
    tpl.createDirectory();
    MScanFiles::writeResult (tpl, 0, makeType ("Zero"));
    MScanFiles::writeResult (tpl, 2, makeType ("Two"));
    install ("MirvoProbeHostD", "cp \"$d/tpl-MirvoProbeHostD\"/* \"$d\"/");

    EXPECT_TRUE (scan());
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->name, "Zero");
    EXPECT_TRUE (MScanFiles::getResultFile (scannerFolder, 2).exists());
}

// The first scan writes files 0 and 1 and stops at the missing 2, short of the leftovers. The
// second writes 0 to 2, so reading runs on through 3 and 4 and gives five results.
TEST_F (MCustomScannerFiles, LeftoversStayUntilTheRunOfResultsReachesThem)
{
    MScanFiles::writeResult (scannerFolder, 3, makeType ("Leftover3"));
    MScanFiles::writeResult (scannerFolder, 4, makeType ("Leftover4"));
    installCopying ("MirvoProbeHostD", { makeType ("A"), makeType ("B") });

    EXPECT_TRUE (scan());
    EXPECT_EQ (results.size(), 2);
    EXPECT_TRUE (MScanFiles::getResultFile (scannerFolder, 3).exists());

    // Three results reach index 3: the leftovers are read as results too, and deleted.
    installCopying ("MirvoProbeHostD", { makeType ("A"), makeType ("B"), makeType ("C") });
    EXPECT_TRUE (scan());
    EXPECT_EQ (results.size(), 5);
    EXPECT_FALSE (MScanFiles::getResultFile (scannerFolder, 3).exists());
    EXPECT_FALSE (MScanFiles::getResultFile (scannerFolder, 4).exists());
}

TEST_F (MCustomScannerFiles, UnreadableResultIsSkippedAndLeftInPlace)
{
    auto tpl = scannerFolder.getChildFile ("tpl-MirvoProbeHostD");
    tpl.createDirectory();
    MScanFiles::writeResult (tpl, 0, makeType ("Zero"));
    // Broken XML. Unlike a missing file it does not end the reading: the files after it still
    // count.
    MScanFiles::getResultFile (tpl, 1).replaceWithText ("<MScan><PLUGIN name=");
    MScanFiles::getResultFile (tpl, 2).replaceWithText ("<MScan><OTHER name=\"x\"/></MScan>");
    MScanFiles::getResultFile (tpl, 3).replaceWithText ("<MScan/>");
    MScanFiles::writeResult (tpl, 4, makeType ("Four"));
    install ("MirvoProbeHostD", "cp \"$d/tpl-MirvoProbeHostD\"/* \"$d\"/");

    EXPECT_TRUE (scan());
    // Five files give three results: file 0, file 4 and a single default description from the two
    // files without a PLUGIN element.
    ASSERT_EQ (results.size(), 3);
    EXPECT_EQ (results[0]->name, "Zero");
    EXPECT_EQ (results[1]->name, "");            // no "PLUGIN": the defaults, flags still set
    EXPECT_EQ (results[1]->numPrograms, 1);
    EXPECT_TRUE (results[1]->dontBridge);
    EXPECT_EQ (results[2]->name, "Four");
    EXPECT_TRUE (MScanFiles::getResultFile (scannerFolder, 1).exists());
    EXPECT_FALSE (MScanFiles::getResultFile (scannerFolder, 3).exists());
}

TEST_F (MCustomScannerFiles, HangingScannerIsKilledAndItsEarlierResultsCount)
{
    // Called only to fill the template folder; the next line replaces the script it installs.
    installCopying ("MirvoProbeHostD", { makeType ("Early") });
    // exec turns the shell into sleep under the same process id, so the id in the pid file is that
    // of the process that hangs. It would sleep for 30 seconds, far beyond the half second an
    // attempt gets.
    install ("MirvoProbeHostD", "cp \"$d/tpl-MirvoProbeHostD\"/* \"$d\"/\necho $$ > \"$d/pid\"\nexec sleep 30");

    EXPECT_TRUE (scan());
    ASSERT_EQ (results.size(), 1);
    auto pid = scannerFolder.getChildFile ("pid").loadFileAsString().trim().getIntValue();
    ASSERT_GT (pid, 0);
    // Signal 0 only asks whether the process exists. An ended child that nobody has waited for
    // still exists, so this also shows that the scanner collected it.
    EXPECT_NE (::kill (pid, 0), 0);   // gone
}

TEST_F (MCustomScannerFiles, CleanedNamesAndFxSuffix)
{
    installCopying ("MirvoProbeHostD", { makeType ("My_Synth x64"), makeType ("Fx64Verb"), makeType ("FX_Box"),
                                         makeType ("Dir\\Sub/Name: \"q\"?") });
    EXPECT_TRUE (scan());
    ASSERT_EQ (results.size(), 4);
    // Underscores become spaces and "x64" is dropped, but the space before it stays.
    EXPECT_EQ (results[0]->customName, "My Synth ");
    // Dropping "x64" from "Fx64Verb" also takes the x of its "Fx", and " FX" is put at the end.
    // "FX_Box" below keeps its own FX and gets no suffix.
    EXPECT_EQ (results[1]->customName, "FVerb FX");
    EXPECT_EQ (results[2]->customName, "FX Box");
    // Slashes of both kinds turn into dashes; the colon, the quotes and the question mark vanish.
    EXPECT_EQ (results[3]->customName, "Dir-Sub-Name q");

    EXPECT_EQ (MCustomScanner::scanResultCleaner ("Pad x86 32_Bit 64"), "Pad  Bit");
}

TEST_F (MCustomScannerFiles, PathWithLineBreakIsRefusedWithoutRunningTheScanner)
{
    installCopying ("MirvoProbeHostD", { makeType ("A") });

    // One path has a break in the middle, the other a lone carriage return at its end; neither may
    // reach a request file.
    for (auto* path : { "/a.so\n/b.so", "/a.so\r" })
    {
        EXPECT_TRUE (scan (path));   // an answer (nothing), so the list does not blacklist it
        EXPECT_TRUE (results.isEmpty());
    }

    EXPECT_TRUE (runs().isEmpty());
}

namespace
{
    // Runs one blocking scan on its own thread, with its own format, status and results, so two of
    // them share nothing but what the scanners share. Read results and answer only after the
    // thread has ended.
    struct ScanThread : juce::Thread
    {
        ScanThread (MCustomScanner& s, const juce::String& f) : juce::Thread ("scan"), scanner (s), file (f) {}

        void run() override
        {
            juce::VST3PluginFormat format;
            MScanStatusText status;
            answer = scanner.findPluginTypesFor (format, results, file, status, nullptr);
        }

        MCustomScanner& scanner;
        juce::String file;
        juce::OwnedArray<PluginDescription> results;
        bool answer = false;
    };
}

TEST_F (MCustomScannerFiles, CancelledScanKillsTheScannerAndStops)
{
    install ("MirvoProbeHostD", "echo $$ > \"$d/pid\"\nexec sleep 60");
    // With the long default timing, only the cancellation can end this scan within the test.
    scanner->setTiming ({});   // the real two minutes

    ScanThread thread (*scanner, "/plugins/slow.so");
    thread.startThread();
    auto pidFile = scannerFolder.getChildFile ("pid");

    // Waits up to five seconds (500 times 10 ms) for the script to write its id. Cancelling
    // earlier could come before there is a process to kill. The content is checked because the
    // shell creates the file before echo fills it.
    for (int i = 0; i < 500 && pidFile.loadFileAsString().trim().isEmpty(); ++i)
        juce::Thread::sleep (10);

    thread.signalThreadShouldExit();
    ASSERT_TRUE (thread.stopThread (10000));
    EXPECT_TRUE (thread.answer);   // no blacklisting for a scan the user stopped
    // A cancelled scan must not go on to the next attempt.
    EXPECT_EQ (runs().size(), 1);
    EXPECT_NE (::kill (pidFile.loadFileAsString().trim().getIntValue(), 0), 0);
}

TEST_F (MCustomScannerFiles, EnginesSharingTheFolderTakeTurns)
{
    installCopying ("MirvoProbeHostD", { makeType ("Mine") });
    // mkdir fails when the folder exists, so a script that starts while another is between mkdir
    // and rmdir records an overlap. The sleep widens that window.
    install ("MirvoProbeHostD",
             "mkdir \"$d/busy\" 2>/dev/null || echo overlap >> \"$d/overlap\"\nsleep 0.2\n"
             "cp \"$d/tpl-MirvoProbeHostD\"/* \"$d\"/\nrmdir \"$d/busy\"");
    MCustomScanner other (shared.getFullPathName() + "/");
    // An attempt cut short on a loaded machine would leave "busy" behind and read as an overlap.
    scanner->setTiming ({ 10, 3000 });
    other.setTiming ({ 10, 3000 });

    ScanThread a (*scanner, "/plugins/a.so"), b (other, "/plugins/b.so");
    a.startThread();
    b.startThread();
    ASSERT_TRUE (a.waitForThreadToExit (20000));
    ASSERT_TRUE (b.waitForThreadToExit (20000));

    EXPECT_FALSE (scannerFolder.getChildFile ("overlap").exists());
    // One result each: scans that ran at the same time could take or delete each other's files.
    EXPECT_EQ (a.results.size(), 1);
    EXPECT_EQ (b.results.size(), 1);
}

TEST_F (MCustomScannerFiles, ListBlacklistsAFileNoScannerAnswered)
{
    // An empty scanner folder and none at all: four attempts each, then the file is blacklisted.
    for (bool folderExists : { true, false })
    {
        SCOPED_TRACE (folderExists ? "empty scanner folder" : "no scanner folder");

        if (! folderExists)
        {
            ASSERT_TRUE (scannerFolder.deleteRecursively());
        }

        // A new list for each pass, so that the entry blacklisted in the first pass cannot affect
        // the second.
        MKnownPluginList list;
        auto s = std::make_unique<MCustomScanner> (shared.getFullPathName() + "/");
        // The fixture's short timing belongs to its own scanner only. It is set here before the
        // list takes ownership of this one.
        s->setTiming ({ 10, 50 });
        list.setCustomScanner (std::move (s));
        juce::OwnedArray<PluginDescription> found;
        MScanStatusText text ("x");
        list.scanAndAddFile ("/plugins/none.so", false, found, format, text, nullptr);
        EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/plugins/none.so" }));
        EXPECT_EQ (text.get(), "x\n\nAttempt 4/4");
    }
}

// A scan run from the plug-in table: folder chooser, the wide-folder warning, progress window, cancel, report.
#include "plugins/table/MPluginListScanner.h"
#include "PluginTableFixture.h"
#include "tests/support/WaitFor.h"

// Runs whole scans against the fake format: three files are found, of which A and C load as
// plug-ins and B fails. optionsMenuCallback() starts a scan and returns with the chooser already
// answered; the scan itself goes on while waitFor() polls for its end.
class PluginTableScanTest : public PluginTableFixture
{
protected:
    // The base class comes first because it creates format.
    void SetUp() override
    {
        PluginTableFixture::SetUp();
        format->entries = { "/vst/C.so", "/vst/B.so", "/vst/A.so" };
        format->plugins = { "/vst/A.so", "/vst/C.so" };
        makeTable();
    }

    bool waitForTheEnd() { return waitFor ([this] { return ! table->isScanning(); }); }
};

TEST_F (PluginTableScanTest, ScansTheChosenFoldersAndReportsFailures)
{
    foldersAnswer = juce::FileSearchPath ("/vst");
    table->optionsMenuCallback (10);
    ASSERT_TRUE (table->isScanning());
    EXPECT_TRUE (table->getScanner()->getProgressWindow().isCurrentlyModal());
    ASSERT_TRUE (waitForTheEnd());

    // The files are found as C, B, A, so this order comes from sorting and not from the scan.
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "A", "C" }));   // re-sorted by name
    // The message about the missing scanner file comes before the chooser and does not stop the
    // scan.
    EXPECT_EQ (asked, juce::StringArray (juce::String ("message|Error: the following file is missing and is required "
                                                       "by the scanner process!"),
                                         "folders|" + juce::String (MPluginListComponent::Scanner::chooserTitle),
                                         juce::String ("message|Scan complete")));
    EXPECT_EQ (lastMessage, "Note that the following files appeared to be plugin files, but failed to load "
                            "correctly:\n\nB.so");
}

TEST_F (PluginTableScanTest, CancellingTheChooserScansNothing)
{
    foldersAnswer = std::nullopt;
    table->optionsMenuCallback (10);
    ASSERT_TRUE (waitForTheEnd());
    // The end of the scan alone would not show that it was skipped; the format's own count does.
    EXPECT_EQ (format->scans.load(), 0);
}

TEST_F (PluginTableScanTest, AWideFolderAsksFirst)
{
    struct Case { bool ok; int scans; };
    juce::String warning;

    // The count of scans is not reset between the cases, so the refused one must come first: 0,
    // then the 3 files of the accepted one.
    for (auto c : { Case { false, 0 }, Case { true, 3 } })
    {
        // Otherwise the question from the first case would satisfy the check in the second.
        asked.clear();
        okAnswer = c.ok;
        // One harmless folder and one wide one, the parent of the home directory: a single wide
        // entry is enough to bring up the question.
        foldersAnswer = juce::FileSearchPath ("/vst;" + juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                             .getParentDirectory().getFullPathName());
        table->optionsMenuCallback (10);
        // Copied before the scan ends, because the closing message overwrites lastMessage.
        warning = lastMessage;
        ASSERT_TRUE (waitForTheEnd());
        EXPECT_TRUE (asked.contains ("okcancel|Plugin Scanning"));
        EXPECT_EQ (format->scans.load(), c.scans);
    }

    EXPECT_TRUE (warning.startsWith ("If you choose to scan folders that contain non-plugin files"));
    EXPECT_TRUE (MPluginListComponent::Scanner::isTooWideToScan (juce::File ("/")));
    EXPECT_FALSE (MPluginListComponent::Scanner::isTooWideToScan (juce::File ("/usr/lib/vst")));
    EXPECT_EQ (MPluginListComponent::Scanner::warningFor (juce::File ("/home")).fromFirstOccurrenceOf ("\r\n", false, false),
               "Are you sure you want to scan the folder \"/home\"?");
}

TEST_F (PluginTableScanTest, CancellingTheProgressWindowStopsAtOnce)
{
    // A scan that lasts until its job is asked to stop, as the external scanner client's does.
    std::atomic<bool> inScan { false };
    // Blocks the scan of the first file until cancelling asks its job to exit. Outside a thread
    // pool there is no job and the loop ends at once, so it cannot hang there.
    format->onScan = [&] (const juce::String&)
    {
        inScan = true;
        auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
        while (job != nullptr && ! job->shouldExit())
            juce::Thread::sleep (1);
    };

    foldersAnswer = juce::FileSearchPath ("/vst");
    table->optionsMenuCallback (10);
    // Cancelling earlier could come before the first file is begun, and the count of 1 below would
    // not hold.
    ASSERT_TRUE (waitFor ([&] { return inScan.load(); }));

    // The user's "Cancel", through the modal manager as the window's button does it.
    table->getScanner()->getProgressWindow().exitModalState (0);
    ASSERT_TRUE (waitForTheEnd());

    EXPECT_EQ (format->scans.load(), 1);   // the file being scanned ends; no other is started
    // The scan starts at the end of entries, so A is the file that was running. Its result is kept
    // although the scan was cancelled.
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "A" }));
}

TEST_F (PluginTableScanTest, ProgressTextCountsDots)
{
    using S = MPluginListComponent::Scanner;
    // Entry n - 1 belongs to count n: two counts without dots, four with four dots, two each with
    // three and two, then five with one dot.
    const juce::StringArray expected { "Processing", "Processing", "....Processing....", "....Processing....",
                                       "....Processing....", "....Processing....", "...Processing...",
                                       "...Processing...", "..Processing..", "..Processing..", ".Processing.",
                                       ".Processing.", ".Processing.", ".Processing.", ".Processing." };
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ (S::dotsText (n), expected[n - 1]) << n;
}

TEST_F (PluginTableScanTest, WithoutThreadsTheTimerScansOneFilePerTick)
{
    // Has to be set before the scan starts. The results must be the same as with threads.
    table->setNumberOfThreadsForScanning (0);
    foldersAnswer = juce::FileSearchPath ("/vst");
    table->optionsMenuCallback (10);
    ASSERT_TRUE (waitForTheEnd());
    EXPECT_EQ (format->scans.load(), 3);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "A", "C" }));
}

TEST_F (PluginTableScanTest, TheProgressBarSpansTheWindowAndShowsEachFileDoneAsItIs)
{
    format->entries = { "/vst/D.so", "/vst/C.so", "/vst/B.so", "/vst/A.so" };
    format->plugins = format->entries;
    std::atomic<int> scanned { 0 };
    format->onScan = [&] (const juce::String&)
    {
        // Each file takes three ticks, which gives the window time to show one share before the
        // next file is done. The count goes up only after the sleep, so it stands for finished
        // files.
        juce::Thread::sleep (3 * MPluginListComponent::Scanner::tickMs);
        ++scanned;
    };
    foldersAnswer = juce::FileSearchPath ("/vst");
    table->optionsMenuCallback (10);
    ASSERT_TRUE (table->isScanning());

    auto& window = table->getScanner()->getProgressWindow();
    const auto& bar = table->getScanner()->getProgressBar();
    EXPECT_EQ (bar.getParentComponent(), &window);
    EXPECT_GE (bar.getWidth(), window.getWidth() * 7 / 10) << "not squashed";

    // At every tick after a file ended the bar shows the share of files done, not a value easing towards it.
    std::vector<double> shown;
    // The scan can end at any point in here, so isScanning() is asked before each use of the
    // scanner.
    while (table->isScanning())
    {
        const int done = scanned.load();
        // The window's next tick shows it; a loaded machine may hold the tick back, the next file may not be.
        waitFor ([&] { return ! table->isScanning() || done != scanned.load()
                              || table->getScanner()->getProgressBar().getProgress() == done / 4.0; }, 10000);
        // Skips a pass in which another file ended while waiting, since the bar may then show
        // either share. Nothing done yet is no progress to check.
        if (table->isScanning() && done == scanned.load() && done > 0)
        {
            const auto& b = table->getScanner()->getProgressBar();
            // Quarters are exact in a double, so the exact comparison in the wait above can come
            // true: 1, 2 and 3 files give 0.25, 0.5 and 0.75.
            EXPECT_DOUBLE_EQ (b.getProgress(), done / 4.0) << done << " files done";
            // The loop passes many times for the same file, so a share is noted only when it
            // changes.
            if (shown.empty() || shown.back() != b.getProgress())
                shown.push_back (b.getProgress());
        }
    }
    // Two different shares are enough, because a slow machine may miss some of the four.
    EXPECT_GE (shown.size(), 2u) << "the bar moved on while the files were scanned";
}

/*
 * Carries one scan from the choice of folders to the report. The constructor opens the chooser, or
 * starts directly for a format without default folders; the answer passes through
 * checkFoldersAndStart to startScan, which creates the directory scanner, shows the progress
 * window and starts the jobs and the timer. Jobs pass their state to the message thread through
 * atomics and the status text. The timer shows that state, notices a cancel and ends the run in
 * finishedScan, where the owner deletes the scanner.
 */
#include "MPluginListScanner.h"
#include "platform/MWindowFocus.h"
#include "plugins/list/MCustomScanner.h"
#include "plugins/list/MPluginListFile.h"

namespace
{
    // True in a build with 4-byte pointers; it picks which of the two own plug-in folders
    // startScan adds.
    constexpr bool scanIn32BitEngine = sizeof (void*) == 4;
    // The longest wait, one minute, for running jobs to leave the pool.
    constexpr int poolStopTimeoutMs = 60000;
}

// One worker loop. Several jobs run it on the same scanner, each taking file after file until the
// pool asks it to stop, the scan is cancelled or no file is left.
struct MPluginListComponent::Scanner::ScanJob : juce::ThreadPoolJob
{
    explicit ScanJob (Scanner& s) : juce::ThreadPoolJob ("pluginscan"), scanner (s) {}

    JobStatus runJob() override
    {
        while (! shouldExit() && ! scanner.cancelled)
        {
            if (! scanner.scanOne())
            {
                // Other jobs may still be inside their last file at this point; finishedScan waits
                // for them.
                scanner.finished = true;
                break;
            }
        }

        return jobHasFinished;
    }

    // The scanner must outlive its jobs, so its destructor empties the pool before any member
    // goes.
    Scanner& scanner;
};

MPluginListComponent::Scanner::Scanner (MPluginListComponent& o, juce::AudioPluginFormat& format,
                                        juce::PropertiesFile* properties, bool async, int threads,
                                        const juce::String& title, const juce::String& text,
                                        const juce::String& baseFolder)
    : owner (o), formatToScan (format), propertiesToUse (properties), allowAsync (async), numThreads (threads),
      scannerBaseFolder (baseFolder), progressWindow (title, text, juce::MessageBoxIconType::NoIcon)
{
    // A missing program is only reported; the constructor still goes on to the chooser or the
    // scan.
    const auto program = MCustomScanner (scannerBaseFolder).getScannerProgram (false);

    if (! program.existsAsFile())
        owner.dialogs.showMessage (juce::MessageBoxIconType::NoIcon,
                                   "Error: the following file is missing and is required by the scanner process!",
                                   program.getFullPathName(), {});

    // Such a format has no folders to offer for choice, so the scan starts with an empty path.
    if (format.getDefaultLocationsToSearch().getNumPaths() == 0)
    {
        startScan ({});
        return;
    }

    const auto folders = propertiesToUse != nullptr ? getLastSearchPath (*propertiesToUse, format)
                                                    : format.getDefaultLocationsToSearch();

    // The answer can arrive after the scanner was deleted, hence the weak reference.
    owner.dialogs.chooseFolders (chooserTitle, folders,
                                 [self = juce::WeakReference<Scanner> (this)] (auto chosen)
                                 {
                                     if (self == nullptr)
                                         return;

                                     if (chosen.has_value())
                                         self->checkFoldersAndStart (*chosen);
                                     else
                                         self->finishLater();
                                 });
}

// The order matters: no timer tick may start new work, the flag lets the jobs leave their loops,
// and the pool is emptied before the directory scanner that the jobs call into is destroyed.
MPluginListComponent::Scanner::~Scanner()
{
    stopTimer();
    cancelled = true;

    if (pool != nullptr)
        pool->removeAllJobs (true, poolStopTimeoutMs);

    pool.reset();
    directoryScanner.reset();
}

// Matches a general folder itself and anything above it, but not what lies inside. With the home
// folder /home/user, both /home/user and /home are too wide, while /home/user/.vst passes.
bool MPluginListComponent::Scanner::isTooWideToScan (const juce::File& folder)
{
    if (folder.isRoot())
        return true;

    for (auto type : { juce::File::globalApplicationsDirectory, juce::File::userHomeDirectory,
                       juce::File::userDocumentsDirectory, juce::File::userDesktopDirectory, juce::File::tempDirectory,
                       juce::File::userMusicDirectory, juce::File::userMoviesDirectory,
                       juce::File::userPicturesDirectory })
    {
        const auto special = juce::File::getSpecialLocation (type);

        if (special == folder || special.isAChildOf (folder))
            return true;
    }

    return false;
}

juce::String MPluginListComponent::Scanner::warningFor (const juce::File& folder)
{
    return juce::String ("If you choose to scan folders that contain non-plugin files, then scanning may take a long "
                         "time, and can cause crashes when attempting to load unsuitable files.")
         + "\r\n"
         + juce::String ("Are you sure you want to scan the folder \"XYZ\"?")
               .replace ("XYZ", folder.getFullPathName());
}

// Asks about the first folder that is too wide and no other: a yes starts the scan of the whole
// list. With "/" and "/home" chosen, the user sees one warning, for "/".
void MPluginListComponent::Scanner::checkFoldersAndStart (const juce::FileSearchPath& folders)
{
    for (int i = 0; i < folders.getNumPaths(); ++i)
    {
        const auto folder = folders[i];

        if (! isTooWideToScan (folder))
            continue;

        owner.dialogs.askOkCancel (juce::MessageBoxIconType::WarningIcon, "Plugin Scanning", warningFor (folder),
                                   "Scan", {},
                                   [self = juce::WeakReference<Scanner> (this), folders] (bool ok)
                                   {
                                       if (self == nullptr)
                                           return;

                                       if (ok)
                                           self->startScan (folders);
                                       else
                                           self->finishLater();
                                   });
        // The scan now depends on the answer; going on would start it before the user has decided.
        return;
    }

    startScan (folders);
}

void MPluginListComponent::Scanner::startScan (juce::FileSearchPath folders)
{
    // Kept before the own folder is added, so that only the user's choice is stored and offered
    // next time.
    const auto chosen = folders;

    if (owner.addOwnPluginFolder)
        folders.add (juce::File (scannerBaseFolder).getChildFile (scanIn32BitEngine ? "VST Plugins 32" : "VST Plugins 64"));

    // Must exist before the first job or timer tick, as scanOne uses it unchecked.
    directoryScanner = std::make_unique<MPluginDirectoryScanner> (owner.getList(), formatToScan, folders, true,
                                                                  owner.crashFile, allowAsync);

    if (propertiesToUse != nullptr)
    {
        setLastSearchPath (*propertiesToUse, formatToScan, chosen);
        MPluginListFile::saveValuesOf (propertiesToUse);
    }

    progressWindow.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    progressWindow.addCustomComponent (&progressBar);
    progressWindow.setAlwaysOnTop (true);
    progressWindow.enterModalState();
    // In front of the list's window and with the keys, so Escape cancels the scan.
    MWindowFocus::takeWhenShown (progressWindow);

    // With 4 threads, four jobs share the files; with 0 there is no pool and timerCallback scans
    // one file per tick on the message thread.
    if (numThreads > 0)
    {
        pool = std::make_unique<juce::ThreadPool> (numThreads);

        for (int i = 0; i < numThreads; ++i)
            pool->addJob (new ScanJob (*this), true);
    }

    startTimer (tickMs);
}

// Runs on the pool threads or on the message thread, never on both in one run. Returns false when
// no file is left.
bool MPluginListComponent::Scanner::scanOne()
{
    const bool more = directoryScanner->scanNextFile (true, pluginBeingScanned, propertiesToUse);
    progress = directoryScanner->getProgress();
    return more;
}

// Ends the run from the timer instead of directly. finishedScan leads to the deletion of this
// object, and a dialog may answer while the constructor is still running.
void MPluginListComponent::Scanner::finishLater()
{
    finished = true;
    startTimer (1);
}

// At 60 ms a tick, the 15 steps repeat every 900 ms; ticks 3 to 6 show the longest dots, 11 to 15
// the shortest.
juce::String MPluginListComponent::Scanner::dotsText (int n)
{
    if (n <= 2)  return "Processing";
    if (n <= 6)  return "....Processing....";
    if (n <= 8)  return "...Processing...";
    if (n <= 10) return "..Processing..";
    return ".Processing.";
}

void MPluginListComponent::Scanner::timerCallback()
{
    // There is no directory scanner after a cancelled chooser; the tick then only has to finish.
    if (directoryScanner != nullptr && ! finished)
    {
        if (pool == nullptr && ! scanOne())
            finished = true;

        if (! progressWindow.isCurrentlyModal())
        {
            cancelled = true;   // the user pressed "Cancel": no job takes another file from here on
            finished = true;
        }
    }

    // Keeps the counter within 1 to 15, the range dotsText expects.
    if (++dotsCounter > 15)
        dotsCounter = 1;

    progressBar.setProgress ((double) progress.load());

    // Must return at once: the scanner no longer exists after this call.
    if (finished)
        return finishedScan();

    progressWindow.setMessage (dotsText (dotsCounter) + "\n\n" + pluginBeingScanned.get());
}

void MPluginListComponent::Scanner::finishedScan()
{
    stopTimer();
    cancelled = true;

    // A job still inside its last file ends it before the failed entries are read.
    if (pool != nullptr)
        pool->removeAllJobs (true, poolStopTimeoutMs);

    progressWindow.exitModalState (0);
    progressWindow.setVisible (false);
    // What the window covered is drawn again now, not only when the window system asks for it.
    if (auto* top = owner.getTopLevelComponent())
        top->repaint();

    // A cancelled scan still reports the files that failed so far; a cancelled chooser reports
    // none.
    const auto failed = directoryScanner != nullptr ? directoryScanner->getFailedFiles() : juce::StringArray();
    owner.scanFinished (failed);   // deletes this scanner
}

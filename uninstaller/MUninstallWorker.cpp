/*
 * Carries out a plan the start page has shown, and logs what it does. run() opens the log, checks
 * the plan against the present state of the disk and registry, and only then deletes: the product
 * folder, the listed files, the list itself, registry values, the menu folder and, if asked, the
 * whole data folder. An item that can't be removed is logged and the run goes on; a cancel stops
 * the listed files. The counters reset in run() feed both the progress and the closing total.
 */
#include "MUninstallWorker.h"

#include "MFileRemoval.h"
#include "MPathGuard.h"
#include "MProtectedFolders.h"
#include "MStartCheck.h"
#include "MUninstallList.h"
#include "MUninstallPlaces.h"
#include "platform/MRegistry.h"

#include <sys/stat.h>

namespace
{
    juce::String normalised (const juce::String& path)
    {
        juce::String result;
        MPathGuard::normalise (path, result);   // the plan was checked: every path used here normalises
        return result;
    }
}

void MUninstallWorker::run (Progress& progress)
{
    errorText = {};
    totalLines = 1;
    linesDone = 0;
    removedCount = 0;

    if (! log.open())
    {
        errorText = "! ERROR !\n\nCould not create or access the Data Folder!\n\nUninstall Failed!";
        return;
    }
    // Has to come before anything is deleted: isLastProduct() looks for the product's own folder,
    // which removeProductFolder() takes away.
    if (! checkSources())
        return;

    totalLines = plan.lines.size();
    removeProductFolder (progress);

    // A cancelled run leaves the list and its size file, so a later run can finish what this one began.
    if (! removeListedFiles (progress))
    {
        log.close();
        return;
    }
    // Both files lie directly in the data folder, beside the product's folder, so they need a
    // removal of their own.
    MFileRemoval::removeFile (normalised (MUninstallPlaces::listFile (plan.dataPath, plan.productName)));
    MFileRemoval::removeFile (normalised (MUninstallPlaces::sizeFile (plan.dataPath, plan.productName)));
    removeRegistryValues();
    removeStartMenuFolder();
    if (removeDataFolder)
        removeSharedDataFolder (progress);
    finish (progress);
}

bool MUninstallWorker::checkSources()
{
    // The list shown must still be the installer's list of this data folder, and the run must stay inside.
    const auto dataPath = MUninstallPlaces::withSeparator (MUninstallPlaces::readRawDataPath());
    const auto listFile = MUninstallPlaces::listFile (dataPath, plan.productName);
    // Compared as strings, so both sides must have passed through withSeparator().
    if (dataPath != plan.dataPath || ! MUninstallList::isFile (listFile))
    {
        errorText = "! ERROR !\n\nCould not access the list of files!\n\nUninstall Failed!";
        return false;
    }
    // Only the byte size is compared. The lines removed are the plan's, whatever the file holds
    // now.
    if (! MUninstallList::sizeFileMatches (MUninstallPlaces::sizeFile (dataPath, plan.productName),
                                           MUninstallList::fileSize (listFile)))
    {
        errorText = "! ERROR !\n\nCould not access the list of files (wrong checksum)!\n\nUninstall Failed!";
        return false;
    }
    outsideEntries = MUninstallPlaces::outsideEntries (plan.productName);
    // The text is verdict and message in one: empty lets the run go on.
    errorText = MPathGuard::check (plan, MProtectedFolders::current(), outsideEntries);
    // Asked again now rather than taken from the start page: another product may have come meanwhile.
    keepSharedFiles = ! MStartCheck::isLastProduct (plan.dataPath, plan.productName);
    return errorText.isEmpty();
}

void MUninstallWorker::removeProductFolder (Progress& progress)
{
    const auto& folder = plan.lines[0];
    ++linesDone;
    if (MFileRemoval::removeTree (normalised (folder)))
    {
        ++removedCount;
        logLine ("     Removed data folder: " + folder, progress);
    }
    else
    {
        logLine ("!     Could not remove data folder: " + folder, progress);
    }
}

// False means cancelled, nothing else; a file that could not be removed leaves the result true.
bool MUninstallWorker::removeListedFiles (Progress& progress)
{
    for (int i = 1; i < plan.lines.size(); ++i)
    {
        // Asked between lines, so a file that was begun is finished together with its emptied
        // folders.
        if (progress.shouldCancel())
            return false;

        const auto& line = plan.lines[i];
        // Counted before the skips below, so empty and kept lines move the progress too and the
        // last line brings it to 1.
        ++linesDone;
        if (line.isEmpty())
            continue;

        const auto file = normalised (line);
        // The same rule as MStartCheck::linesRemoved(), with a fresh answer about the other
        // products.
        if (keepSharedFiles && MPathGuard::isInSharedFolder (plan, file))
        {
            logLine ("     Kept for the other Mirvo products: " + line, progress);
            continue;
        }
        if (! MFileRemoval::removeFile (file))
        {
            logLine ("!     Could not remove: " + line, progress);
            continue;
        }
        ++removedCount;
        logLine ("     Removed: " + line, progress);
        removeEmptiedFolders (file, progress);
    }
    return true;
}

// For ".vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/a.so" the walk tries "x86_64-linux", then
// "Contents", then the bundle folder. It ends at the first folder that mayRemoveEmptyFolder()
// refuses or that can't be removed.
void MUninstallWorker::removeEmptiedFolders (const juce::String& file, Progress& progress)
{
    // The file's folder goes when it is empty (or already gone); a folder that really went may leave its
    // own folder empty, as the levels of a plug-in bundle do, so that one is tried next.
    for (auto folder = file.upToLastOccurrenceOf ("/", false, false);
         folder.isNotEmpty() && MPathGuard::mayRemoveEmptyFolder (plan, outsideEntries, folder);
         folder = folder.upToLastOccurrenceOf ("/", false, false))
    {
        struct stat st {};
        // Must be asked before the removal; afterwards a folder just removed and one that was gone
        // already look the same.
        const bool existed = ::lstat (folder.toRawUTF8(), &st) == 0;
        if (! MFileRemoval::removeEmptyFolder (folder))
            return;
        ++removedCount;
        logLine ("     Removed Folder: " + folder, progress);
        if (! existed)
            return;
    }
}

void MUninstallWorker::removeRegistryValues()
{
    const auto key = MUninstallPlaces::registryKey (plan.productName);
    for (const auto& name : MUninstallPlaces::productValueNames())
        if (MRegistry::valueExists (key, name))
            MRegistry::deleteValue (key, name);
    // The empty name stands for the key's default value, which goes after the named ones.
    if (MRegistry::valueExists (key, {}))
        MRegistry::deleteValue (key, {});
}

void MUninstallWorker::removeStartMenuFolder()
{
    // Empty when the product name or the environment gives no such folder; there is nothing to
    // remove then.
    const auto folder = MUninstallPlaces::startMenuFolder (plan.productName);
    if (folder.isNotEmpty() && juce::File (folder).isDirectory())
        MFileRemoval::removeTree (folder);
}

void MUninstallWorker::removeSharedDataFolder (Progress& progress)
{
    const bool removed = MFileRemoval::removeTree (normalised (plan.dataPath));
    const auto key = MUninstallPlaces::registryKey (MUninstallPlaces::engineKey);
    for (const auto& name : { juce::String (MUninstallPlaces::dataPathValue), juce::String() })
        if (MRegistry::valueExists (key, name))
            MRegistry::deleteValue (key, name);
    logLine ((removed ? "     Removed Mirvo Engine Data Folder: " : "!     Could not remove Mirvo Engine Data Folder: ")
                 + plan.dataPath,
             progress);
}

void MUninstallWorker::finish (Progress& progress)
{
    // The blank lines are single spaces because logLine() drops an empty text. The total covers
    // the product folder, the listed files and the emptied folders.
    for (const auto& entry : { juce::String ("     Removed keys"), juce::String (" "), juce::String (" "),
                               juce::String (">\n> Uninstaller Finished !"),
                               "      Total number of files/folders removed: " + juce::String (removedCount.load()) })
        if (logLine (entry, progress))
            return;
    log.close();
}

// Writes the entry, reports progress and returns whether a cancel is wanted. Three lines done of
// twelve report 0.25; a total of 0 reports 1 instead of dividing by it.
bool MUninstallWorker::logLine (const juce::String& text, Progress& progress)
{
    if (text.isEmpty())
        return progress.shouldCancel();
    log.write (text);
    const auto total = totalLines.load();
    progress.setProgress (total > 0 ? (double) linesDone.load() / (double) total : 1.0);
    return progress.shouldCancel();
}

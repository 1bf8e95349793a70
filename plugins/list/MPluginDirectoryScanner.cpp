/*
 * Works through a format's entries from the last to the first, handing each to the known-plug-in
 * list and noting those that gave nothing. The constructor fixes the entries and blacklists the
 * ones an earlier crash left behind; from then on, callers on several threads share the work
 * through the atomic nextIndex. Each entry is put in the crash file before its scan and taken out
 * after it, so an entry still there at the next start marks a scan that did not return.
 */
#include "MPluginDirectoryScanner.h"
#include "MScanPaths.h"
#include "platform/MLogFile.h"

MPluginDirectoryScanner::MPluginDirectoryScanner (MKnownPluginList& l, juce::AudioPluginFormat& f,
                                                  juce::FileSearchPath folders, bool recursive,
                                                  const juce::File& crashFile, bool async)
    : list (l), format (f), deadMansPedalFile (crashFile), allowAsync (async)
{
    folders.removeRedundantPaths();
    filesOrIdentifiersToScan = format.searchPathsForPlugins (folders, recursive, allowAsync);

    // Entries left in the crash file go to the end, where scanning starts: blacklisted below, they are
    // skipped at once.
    for (auto& crashed : deadMansPedalFile.read())
    {
        // Runs backwards because the body removes and appends: with A, B, C and B crashed, i = 1
        // gives A, C, B and the loop goes on at A without meeting B again.
        for (int i = filesOrIdentifiersToScan.size(); --i >= 0;)
        {
            if (filesOrIdentifiersToScan[i] == crashed)
            {
                filesOrIdentifiersToScan.remove (i);
                filesOrIdentifiersToScan.add (crashed);
            }
        }
    }

    applyBlacklistingsFromDeadMansPedal (list, crashFile);
    // Counts the entries not yet taken, so it stands one past the next one: with 3 entries the
    // calls take 2, 1, 0.
    nextIndex = filesOrIdentifiersToScan.size();
}

MPluginDirectoryScanner::~MPluginDirectoryScanner()
{
    list.scanFinished();
}

juce::String MPluginDirectoryScanner::shownNameOf (juce::AudioPluginFormat& f, const juce::String& entry)
{
    // A plug-in name need not be an absolute path, which the plain File constructor expects, so
    // the path goes in unchecked.
    return juce::File::createFileWithoutCheckingPath (f.getNameOfPluginFromIdentifier (entry))
        .getFileNameWithoutExtension();
}

bool MPluginDirectoryScanner::scanNextFile (bool dontRescanIfAlreadyInList, MScanStatusText& nameOfPluginBeingScanned,
                                            juce::PropertiesFile* properties)
{
    // The decrement gives each caller an index of its own. Calls made after the last entry drive
    // it below zero, hence the test here and the clamp in updateProgress.
    const int index = --nextIndex;

    if (index >= 0 && filesOrIdentifiersToScan[index].isNotEmpty())
    {
        const auto entry = filesOrIdentifiersToScan[index];
        nameOfPluginBeingScanned.set (shownNameOf (format, entry));

        deadMansPedalFile.update ([&entry] (juce::StringArray& entries)
        {
            entries.removeString (entry);
            entries.add (entry);
        });

        // Taken before the scan, which may itself blacklist the entry: the log can then tell an
        // entry skipped for an old blacklisting from one that failed just now.
        const bool wasBlacklisted = list.getBlacklistedFiles().contains (entry);
        juce::OwnedArray<mirvo::PluginDescription> typesFound;
        list.scanAndAddFile (entry, dontRescanIfAlreadyInList, typesFound, format, nameOfPluginBeingScanned,
                             properties);

        // Read again under the lock: another engine sharing the file may have added its own entry meanwhile.
        deadMansPedalFile.update ([&entry] (juce::StringArray& entries) { entries.removeString (entry); });

        const bool isBlacklisted = list.getBlacklistedFiles().contains (entry);
        if (typesFound.isEmpty())
            logSkipped (entry, wasBlacklisted ? "skipped: blacklisted"
                             : isBlacklisted ? "blacklisted: the scanner found no plug-in in it (it failed or crashed)"
                             : juce::File::isAbsolutePath (entry) && MScanPaths::isSpecialFile (entry)
                                 ? "skipped: not a regular file" : "failed: no plug-in could be loaded from it");

        // Blacklisted entries are logged but do not count as failed files.
        if (typesFound.isEmpty() && ! isBlacklisted)
        {
            const juce::ScopedLock sl (failedFilesLock);
            failedFiles.add (entry);
        }
    }

    updateProgress();
    return index > 0;
}

bool MPluginDirectoryScanner::skipNextFile()
{
    updateProgress();
    return --nextIndex > 0;
}

void MPluginDirectoryScanner::updateProgress()
{
    const int total = filesOrIdentifiersToScan.size();
    // With 4 entries and nextIndex at 1, progress is 1 - 1/4 = 0.75; a scan with no entries counts
    // as complete.
    progress = total > 0 ? 1.0f - (float) juce::jmax (0, nextIndex.load()) / (float) total : 1.0f;
}

juce::String MPluginDirectoryScanner::getNextPluginFileThatWillBeScanned() const
{
    // Looks at the next entry without taking it, so another thread may have taken it by the time
    // the caller uses the name.
    const int index = nextIndex.load() - 1;

    if (index < 0 || index >= filesOrIdentifiersToScan.size())
        return {};

    return format.getNameOfPluginFromIdentifier (filesOrIdentifiersToScan[index]);
}

juce::StringArray MPluginDirectoryScanner::getFailedFiles() const
{
    const juce::ScopedLock sl (failedFilesLock);
    return failedFiles;
}

void MPluginDirectoryScanner::setDeadMansPedalFile (const juce::StringArray& entries)
{
    deadMansPedalFile.replace (entries);
}

void MPluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (MKnownPluginList& list, const juce::File& crashFile)
{
    for (auto& entry : MCrashFile (crashFile).read())
    {
        // Asked before the entry is added, so that one blacklisted earlier is not logged again at
        // each start.
        if (! list.getBlacklistedFiles().contains (entry))
            logSkipped (entry, "blacklisted: it crashed an earlier scan");
        list.addToBlacklist (entry);
    }
}

void MPluginDirectoryScanner::logSkipped (const juce::String& entry, const juce::String& why)
{
    // The scan's own window shows failures only until it closes; the log keeps what was left out and why.
    MLogFile::write ("plug-in scan: " + entry + " " + why);
}

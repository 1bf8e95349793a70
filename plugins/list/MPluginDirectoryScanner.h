#pragma once

#include "MCrashFile.h"
#include "MKnownPluginList.h"
#include <atomic>

/** Works through the plug-in files of one format found in a set of folders, one file per call, adding what it
    finds to the known-plug-in list.

    Built on MKnownPluginList rather than JUCE's PluginDirectoryScanner, which works on JUCE's own list and
    descriptions. The name shown while a file is scanned is its file name without extension; the scan hands
    that name (which the external scanner client extends) and the list's properties on to the list.

    The crash file holds the entry being scanned while its scan runs, so an engine that dies inside a plug-in
    leaves that entry behind and the next scan blacklists it. Engines that share a data folder share the file:
    every change is made under a lock file beside it, on what the file holds at that moment.
*/
class MPluginDirectoryScanner
{
public:
    /** An empty crashFile path switches the crash file off. */
    MPluginDirectoryScanner (MKnownPluginList& list, juce::AudioPluginFormat& format, juce::FileSearchPath folders,
                             bool recursive, const juce::File& crashFile, bool allowAsync);
    ~MPluginDirectoryScanner();

    /** Scans the next entry; true while entries remain after it. Any thread; several may call it at once. */
    bool scanNextFile (bool dontRescanIfAlreadyInList, MScanStatusText& nameOfPluginBeingScanned,
                       juce::PropertiesFile* properties);

    /** Takes the next entry without scanning it; true while entries remain after it. */
    bool skipNextFile();

    juce::String getNextPluginFileThatWillBeScanned() const;

    juce::StringArray getFailedFiles() const;
    float getProgress() const noexcept { return progress.load(); }

    /** Replaces the crash file's entries (nothing when its path is empty). */
    void setDeadMansPedalFile (const juce::StringArray& entries);

    /** Blacklists every entry of the crash file in the list. */
    static void applyBlacklistingsFromDeadMansPedal (MKnownPluginList& list, const juce::File& crashFile);

    /** The name shown while an entry is scanned: its plug-in name as a file name without extension. */
    static juce::String shownNameOf (juce::AudioPluginFormat& format, const juce::String& entry);

private:
    /** One line in the product's log about an entry the scan left out. */
    static void logSkipped (const juce::String& entry, const juce::String& why);

    void updateProgress();

    MKnownPluginList& list;
    juce::AudioPluginFormat& format;
    juce::StringArray filesOrIdentifiersToScan;
    MCrashFile deadMansPedalFile;
    juce::StringArray failedFiles;
    juce::CriticalSection failedFilesLock;
    std::atomic<int> nextIndex { 0 };
    std::atomic<float> progress { 0.0f };
    bool allowAsync;

    JUCE_DECLARE_NON_COPYABLE (MPluginDirectoryScanner)
};

#pragma once

#include "MPluginListFile.h"
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

/** Saves a known-plug-in list to its list file on a thread of its own, so the message thread only copies the
    list's content (saveSoon) instead of merging and writing 2000 entries.

    One save waits at most: a newer copy replaces a waiting one. A save that finds the lock busy waits (unless
    replaced) and is tried again after the file's retry delay. What a save takes in from other engines is
    handed back to the message thread and merged into the live list there; copies taken before that get it
    merged in here too, so no later save drops it. Destruction flushes: the waiting save is done first.
*/
class MPluginListWriter : private juce::AsyncUpdater
{
public:
    using SaveResult = MPluginListFile::SaveResult;

    /** Both must outlive the writer. */
    MPluginListWriter (MPluginListFile& file, MKnownPluginList& list);
    ~MPluginListWriter() override;

    /** Copies the list and hands the copy to the thread. Message thread. */
    void saveSoon();

    /** Waits until no save waits or runs; a save that finds the lock busy meanwhile is given up. */
    void flush();

    /** Merges what earlier saves took in from other engines into the live list. Message thread; also run
        asynchronously after such a save. */
    void takeInMerges();

    /** A save waits or runs. */
    bool hasPendingSave() const;

    /** A save runs now. */
    bool isSaving() const;

    /** How the last save ended; how many saves were tried, and how many of them did not write the file. */
    std::optional<SaveResult> getLastResult() const;
    int getNumSaves() const;
    int getNumFailedSaves() const;

private:
    struct Job
    {
        MKnownPluginsContent content;
        int mergesApplied = 0;   // the merges the live list had taken in when it was copied
    };

    struct Merge
    {
        int number;
        MKnownPluginsContent onDisk, base;
    };

    void handleAsyncUpdate() override;
    void run();
    void finish (Job job, MPluginListFile::ContentSave outcome);

    MPluginListFile& file;
    MKnownPluginList& list;

    mutable std::mutex mutex;
    std::condition_variable wake, idle;
    std::optional<Job> waiting;
    bool retrying = false, busy = false, flushing = false, quitting = false;
    std::optional<SaveResult> lastResult;
    int saves = 0, failedSaves = 0;
    std::deque<Merge> merges;   // taken in by saves and not yet by every copy still to be saved
    int mergesMade = 0, mergesTakenIn = 0;

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (MPluginListWriter)
};

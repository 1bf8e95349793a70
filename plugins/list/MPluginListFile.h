#pragma once

#include "MKnownPluginList.h"
#include "MKnownPluginsContent.h"

/** The list file "Plugins List.xml": a PropertiesFile whose value "pluginList" holds the list's
    "KNOWNPLUGINS" element, beside other values such as the last scanned folders.

    Several engines may share one data folder. Every save therefore takes a lock file beside the list file,
    re-reads the file and first takes in what other engines changed since this one last read or wrote it
    (types and blacklist entries added, changed or removed there and left alone here), so no engine
    overwrites another's newer scan results. The file is only written by these saves, and only while the
    lock is held: a save that cannot take it in time is not done but retried later on the message thread,
    until one succeeds. A changed value is saved this way saveDelayMs after the change.
*/
class MPluginListFile : public juce::PropertiesFile
{
public:
    explicit MPluginListFile (const juce::File& file);
    ~MPluginListFile() override;

    /** Fills the list from the file. False (list untouched) when the file holds no list. */
    bool loadList (MKnownPluginList& list);

    /** Merges other engines' changes into the list, then writes the list and every other value. False when
        nothing was written (the lock was not free in time: the save is then retried later with this list,
        which must outlive the retries or be saved by a later call). */
    bool saveList (MKnownPluginList& list);

    enum class SaveResult { saved, lockBusy, writeFailed };

    /** What saveContent did; when it took in other engines' changes, what they were (onDisk against base),
        for the live list to take them in too (mergeChanges). */
    struct ContentSave
    {
        SaveResult result = SaveResult::saved;
        bool tookInChanges = false;
        MKnownPluginsContent onDisk, base;
    };

    /** saveList for a copy of a list's content, off the message thread: merges other engines' changes into
        content, then writes it and every other value. Nothing is retried here: on lockBusy nothing was
        written. Any thread; the list it was copied from is not touched. */
    ContentSave saveContent (MKnownPluginsContent& content);

    /** Takes into a list, or a copy of its content, what changed in onDisk since base, where the target holds
        what base held. Idempotent. */
    static void mergeChanges (MKnownPluginList& list, const MKnownPluginsContent& onDisk,
                              const MKnownPluginsContent& base);
    static void mergeChanges (MKnownPluginsContent& content, const MKnownPluginsContent& onDisk,
                              const MKnownPluginsContent& base);

    /** Writes the other values when they changed, keeping the list that is in the file now. False when the
        lock was not free in time (retried later) or the write failed. Any thread. */
    bool saveValuesIfNeeded();

    /** Saves a properties file's values if needed: a list file through its lock (saveValuesIfNeeded), any
        other as JUCE does. Nothing for null. */
    static void saveValuesOf (juce::PropertiesFile* properties);

    /** A save that could not take the lock is waiting for its retry. */
    bool hasPendingSave() const noexcept { return pendingList.load() != nullptr || pendingValues.load(); }

    /** How long a save waits for the lock, and how long after a failed one it is retried. Tests shorten it. */
    struct Timing
    {
        int lockTimeoutMs = 10000;
        int retryDelayMs = 1000;
    };

    void setTiming (Timing newTiming) noexcept { timing = newTiming; }
    Timing getTiming() const noexcept { return timing; }

    static constexpr const char* listKey = "pluginList";
    static constexpr int saveDelayMs = 3000;

protected:
    void propertyChanged() override;

private:
    using Snapshot = MKnownPluginsContent;

    std::unique_ptr<juce::XmlElement> readListOnDisk() const;

    struct RetryTimer : juce::Timer
    {
        explicit RetryTimer (MPluginListFile& f) : file (f) {}
        void timerCallback() override;
        MPluginListFile& file;
    };

    void retryLater();

    juce::File lockFile;
    Timing timing;
    std::atomic<MKnownPluginList*> pendingList { nullptr };
    std::atomic<bool> pendingValues { false };
    RetryTimer retryTimer { *this };
    Snapshot lastKnown;   // the list as the file held it when this engine last read or wrote it

    JUCE_DECLARE_NON_COPYABLE (MPluginListFile)
};

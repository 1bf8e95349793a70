/*
 * Lets several engines share one list file by a three-way merge of the list now on disk, the list
 * this engine last read or wrote (lastKnown) and its own current list. loadList sets lastKnown;
 * saveList and saveContent take the lock, re-read the file, merge, write and move lastKnown on.
 * saveValuesIfNeeded writes the other values and puts the list found on disk back unchanged. One
 * timer serves both delayed saves and retries after a busy lock, except for saveContent, whose
 * caller has to try again itself.
 */
#include "MPluginListFile.h"
#include "MFileLock.h"
#include "platform/MSettingsFile.h"

using mirvo::PluginDescription;

namespace
{
    juce::PropertiesFile::Options listFileOptions()
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.millisecondsBeforeSaving = -1;   // only the merging saves below may write the file
        return o;
    }

    // Finds the same plug-in even when its details differ; the merge then uses == to see whether
    // those details changed.
    int indexOfDuplicate (const juce::Array<PluginDescription>& types, const PluginDescription& d)
    {
        for (int i = 0; i < types.size(); ++i)
            if (types.getReference (i).isDuplicateOf (d))
                return i;

        return -1;
    }

    // The merge below reads and changes either the live list or a copy of its content the same way.
    struct ListTarget
    {
        // A reference, so mergeChanges can take the target by value and still change the caller's
        // list.
        MKnownPluginList& list;

        int indexOf (const PluginDescription& d) const
        {
            for (int i = 0; i < list.getNumTypes(); ++i)
                if (list.getType (i)->isDuplicateOf (d))
                    return i;

            return -1;
        }

        const PluginDescription& get (int i) const { return *list.getType (i); }
        void add (const PluginDescription& d) { list.addType (d); }
        void remove (int i) { list.removeType (i); }
        void blacklist (const juce::String& entry) { list.addToBlacklist (entry); }
        void unblacklist (const juce::String& entry) { list.removeFromBlacklist (entry); }
    };

    // New types go first and a duplicate is overwritten in place, as in the list.
    struct ContentTarget
    {
        MKnownPluginsContent& content;

        int indexOf (const PluginDescription& d) const { return indexOfDuplicate (content.types, d); }
        const PluginDescription& get (int i) const { return content.types.getReference (i); }
        void remove (int i) { content.types.remove (i); }
        void blacklist (const juce::String& entry) { content.blacklist.addIfNotAlreadyThere (entry); }
        void unblacklist (const juce::String& entry) { content.blacklist.removeString (entry); }

        // As each new type goes to the front, X and then Y end up as Y, X.
        void add (const PluginDescription& d)
        {
            const auto i = indexOf (d);

            if (i >= 0)
                content.types.setUnchecked (i, d);
            else
                content.types.insert (0, d);
        }
    };

    /** Takes in what changed in onDisk since base, where the target still holds what base held. */
    template <typename Target>
    void mergeChanges (Target target, const MKnownPluginsContent& onDisk, const MKnownPluginsContent& base)
    {
        // Without this, an invalid snapshot holding no types would look as if another engine had
        // removed everything in base.
        if (! onDisk.valid)
            return;

        // Added or changed by another engine, and not touched here since.
        for (auto& d : onDisk.types)
        {
            auto known = indexOfDuplicate (base.types, d);

            // The file still has what base had, so any difference in the target was made here and
            // stays.
            if (known >= 0 && base.types.getReference (known) == d)
                continue;

            auto mine = target.indexOf (d);

            // A type new on disk is added if the target lacks it. A changed one is taken over only
            // while the target still equals base: if it was changed here too, the version here
            // wins, and if it was removed here, it stays removed.
            if (known < 0 ? mine < 0 : (mine >= 0 && target.get (mine) == base.types.getReference (known)))
                target.add (d);
        }

        // Removed by another engine, and not changed here since.
        for (auto& old : base.types)
        {
            if (indexOfDuplicate (onDisk.types, old) >= 0)
                continue;

            auto mine = target.indexOf (old);

            // A type removed there but changed here differs from old and is kept.
            if (mine >= 0 && target.get (mine) == old)
                target.remove (mine);
        }

        // Blacklist entries have no details to compare, so presence alone decides. An entry in
        // both base and onDisk that was removed here is touched by neither loop and stays removed.
        for (auto& entry : onDisk.blacklist)
            if (! base.blacklist.contains (entry))
                target.blacklist (entry);

        for (auto& entry : base.blacklist)
            if (! onDisk.blacklist.contains (entry))
                target.unblacklist (entry);
    }

    bool sameContent (const MKnownPluginsContent& a, const MKnownPluginsContent& b)
    {
        // The order of the types counts, so a mere reordering on disk is seen as a change, though
        // the merge then finds nothing to take in.
        return a.valid == b.valid && a.types == b.types && a.blacklist == b.blacklist;
    }
}

MPluginListFile::MPluginListFile (const juce::File& file)
    // Checked before the base constructor reads it: a damaged list is moved aside, so the list starts empty.
    : juce::PropertiesFile (MSettingsFile::openable (file, MFileReader::pluginListMaxBytes), listFileOptions()),
      lockFile (file.getSiblingFile ("." + file.getFileName() + ".lock"))
{
}

MPluginListFile::~MPluginListFile()
{
    // Stopped twice: first so that no callback starts during the last save, then because that save
    // restarts the timer when the lock is busy.
    retryTimer.stopTimer();
    saveValuesIfNeeded();
    retryTimer.stopTimer();
}

void MPluginListFile::retryLater()
{
    retryTimer.startTimer (juce::jmax (1, timing.retryDelayMs));
}

void MPluginListFile::RetryTimer::timerCallback()
{
    // Stopped before saving, since a save that misses the lock again starts the timer anew and a
    // later stop would cancel that retry.
    stopTimer();

    // The list goes first because saveList writes the other values as well.
    if (auto* list = file.pendingList.load())
        file.saveList (*list);
    else if (file.pendingValues.load() || file.needsToBeSaved())
        file.saveValuesIfNeeded();
}

void MPluginListFile::propertyChanged()
{
    // The base class marks the file as changed, which needsToBeSaved reports later. The setValue
    // calls inside the saves come through here too; the timer they start finds nothing to do once
    // the save has succeeded.
    juce::PropertiesFile::propertyChanged();

    // A changed value is saved saveDelayMs later, or by a retry that is due sooner.
    if (! retryTimer.isTimerRunning())
        retryTimer.startTimer (saveDelayMs);
}

// Reads the file itself rather than the values in memory, which may be older than another engine's
// last save. Callers hold the lock, so the answer stays true until they write.
std::unique_ptr<juce::XmlElement> MPluginListFile::readListOnDisk() const
{
    return MSettingsFile::readXmlValue (getFile(), listKey, MFileReader::pluginListMaxBytes);
}

bool MPluginListFile::loadList (MKnownPluginList& list)
{
    MFileLock lock (lockFile);
    lock.enter (10000);

    MSettingsFile::reload (*this, MFileReader::pluginListMaxBytes);
    auto xml = MSettingsFile::getXmlValue (*this, listKey);

    if (xml == nullptr)
        return false;

    list.recreateFromXml (*xml);
    // Taken from the same XML as the list, so that later differences are changes made since
    // loading.
    lastKnown = Snapshot::read (xml.get());
    return true;
}

void MPluginListFile::mergeChanges (MKnownPluginList& list, const Snapshot& onDisk, const Snapshot& base)
{
    // Held over the whole merge, because an index found by indexOf is used again by get and remove
    // and must not shift in between.
    const juce::ScopedLock sl (list.getTypesArrayLock());
    ::mergeChanges (ListTarget { list }, onDisk, base);
}

void MPluginListFile::mergeChanges (Snapshot& content, const Snapshot& onDisk, const Snapshot& base)
{
    ::mergeChanges (ContentTarget { content }, onDisk, base);
}

bool MPluginListFile::saveList (MKnownPluginList& list)
{
    MFileLock lock (lockFile);

    if (! lock.enter (timing.lockTimeoutMs))
    {
        pendingList = &list;
        retryLater();
        return false;
    }

    // This save writes every value, so it stands for a pending values save too.
    pendingList = nullptr;
    pendingValues = false;

    auto onDisk = readListOnDisk();
    mergeChanges (list, Snapshot::read (onDisk.get()), lastKnown);

    auto xml = list.createXml();
    setValue (listKey, xml.get());
    // Becomes the base of the next merge, so what this save wrote is not mistaken for another
    // engine's change.
    lastKnown = Snapshot::read (xml.get());
    return save();
}

MPluginListFile::ContentSave MPluginListFile::saveContent (Snapshot& content)
{
    MFileLock lock (lockFile);
    ContentSave outcome;

    if (! lock.enter (timing.lockTimeoutMs))
    {
        outcome.result = SaveResult::lockBusy;
        return outcome;
    }

    pendingValues = false;

    auto onDisk = Snapshot::read (readListOnDisk().get());

    // When the file is as this engine left it there is nothing to merge, and the live list needs
    // no follow-up.
    if (onDisk.valid && ! sameContent (onDisk, lastKnown))
    {
        mergeChanges (content, onDisk, lastKnown);
        outcome.tookInChanges = true;
        outcome.onDisk = std::move (onDisk);
        // Copied before lastKnown is overwritten below: the live list needs the old base to repeat
        // this merge.
        outcome.base = lastKnown;
    }

    // content becomes lastKnown, and sameContent compares this flag: left false, an untouched file
    // would look changed at the next save.
    content.valid = true;
    auto xml = content.createXml();
    setValue (listKey, xml.get());
    lastKnown = content;
    outcome.result = save() ? SaveResult::saved : SaveResult::writeFailed;
    return outcome;
}

bool MPluginListFile::saveValuesIfNeeded()
{
    if (! needsToBeSaved())
    {
        pendingValues = false;
        return true;
    }

    MFileLock lock (lockFile);

    if (! lock.enter (timing.lockTimeoutMs))
    {
        pendingValues = true;
        retryLater();
        return false;
    }

    pendingValues = false;

    // The list in memory may be out of date, so the one on disk replaces it before writing.
    // lastKnown stays as it is, so the next list save still sees the other engine's changes and
    // merges them.
    if (auto onDisk = readListOnDisk())
        setValue (listKey, onDisk.get());

    return save();
}

void MPluginListFile::saveValuesOf (juce::PropertiesFile* properties)
{
    if (properties == nullptr)
        return;

    // JUCE's own saveIfNeeded would write a list file without the lock, and with the list held in
    // memory.
    if (auto* listFile = dynamic_cast<MPluginListFile*> (properties))
        listFile->saveValuesIfNeeded();
    else
        properties->saveIfNeeded();
}

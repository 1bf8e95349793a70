/*
 * Keeps the plug-in list file in step between engines that share it, by a three-way merge of the
 * list in memory, the list on disk and lastKnown, the state last read or written here. Loading
 * sets lastKnown; saving a list takes the lock, merges, writes and sets it anew. Saving only the
 * other values puts the list from disk back in first. When the lock is busy, the save is marked as
 * pending and one timer tries again.
 */
#include "MPluginListFile.h"
#include "MFileLock.h"
#include "MSettingsFile.h"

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

    int indexOfDuplicate (const juce::Array<PluginDescription>& types, const PluginDescription& d)
    {
        for (int i = 0; i < types.size(); ++i)
            if (types.getReference (i).isDuplicateOf (d))
                return i;

        return -1;
    }

    int indexInList (const MKnownPluginList& list, const PluginDescription& d)
    {
        for (int i = 0; i < list.getNumTypes(); ++i)
            if (list.getType (i)->isDuplicateOf (d))
                return i;

        return -1;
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
    // Stopped a second time below, because a save that finds the lock busy starts the timer again
    // through retryLater, and it must not fire into a destroyed object.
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
    // JUCE timers repeat, so each firing counts once; a save that fails again restarts it.
    stopTimer();

    if (auto* list = file.pendingList.load())
        file.saveList (*list);
    else if (file.pendingValues.load() || file.needsToBeSaved())
        file.saveValuesIfNeeded();
}

void MPluginListFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();

    // A changed value is saved saveDelayMs later, or by a retry that is due sooner.
    if (! retryTimer.isTimerRunning())
        retryTimer.startTimer (saveDelayMs);
}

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
    lastKnown = Snapshot::read (xml.get());
    return true;
}

void MPluginListFile::mergeChangesOnDisk (MKnownPluginList& list, const Snapshot& onDisk) const
{
    // Without a valid list on disk, every type in lastKnown would look removed by another engine
    // and be dropped below.
    if (! onDisk.valid)
        return;

    const juce::ScopedLock sl (list.getTypesArrayLock());

    // Added or changed by another engine, and not touched here since.
    for (auto& d : onDisk.types)
    {
        auto known = indexOfDuplicate (lastKnown.types, d);

        if (known >= 0 && lastKnown.types.getReference (known) == d)
            continue;

        auto mine = indexInList (list, d);

        // A type unknown to lastKnown is new on disk and is added unless this list has it already.
        // A known one that differs on disk is taken only while our entry still equals lastKnown,
        // so a local change or removal wins.
        if (known < 0 ? mine < 0 : (mine >= 0 && *list.getType (mine) == lastKnown.types.getReference (known)))
            list.addType (d);
    }

    // Removed by another engine, and not changed here since.
    for (auto& old : lastKnown.types)
    {
        if (indexOfDuplicate (onDisk.types, old) >= 0)
            continue;

        auto mine = indexInList (list, old);

        if (mine >= 0 && *list.getType (mine) == old)
            list.removeType (mine);
    }

    for (auto& entry : onDisk.blacklist)
        if (! lastKnown.blacklist.contains (entry))
            list.addToBlacklist (entry);

    for (auto& entry : lastKnown.blacklist)
        if (! onDisk.blacklist.contains (entry))
            list.removeFromBlacklist (entry);
}

bool MPluginListFile::saveList (MKnownPluginList& list)
{
    MFileLock lock (lockFile);

    if (! lock.enter (timing.lockTimeoutMs))
    {
        // Only the address is kept, so the list has to outlive the retry.
        pendingList = &list;
        retryLater();
        return false;
    }

    // This save writes every value, so it stands for a pending values save too.
    pendingList = nullptr;
    pendingValues = false;

    // The merge must come before createXml, or the other engines' changes would be missing from
    // what is written.
    auto onDisk = readListOnDisk();
    mergeChangesOnDisk (list, Snapshot::read (onDisk.get()));

    auto xml = list.createXml();
    setValue (listKey, xml.get());
    lastKnown = Snapshot::read (xml.get());
    return save();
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

    // The list value held in memory may be older than the file. lastKnown stays as it is, so the
    // next saveList still recognises these changes as foreign.
    if (auto onDisk = readListOnDisk())
        setValue (listKey, onDisk.get());

    return save();
}

void MPluginListFile::saveValuesOf (juce::PropertiesFile* properties)
{
    if (properties == nullptr)
        return;

    // Calling saveIfNeeded directly on a list file would write it without the lock and without
    // re-reading the list.
    if (auto* listFile = dynamic_cast<MPluginListFile*> (properties))
        listFile->saveValuesIfNeeded();
    else
        properties->saveIfNeeded();
}

#pragma once

#include "MKnownPluginList.h"

/** The list file "Plugins List.xml": a PropertiesFile whose value "pluginList" holds the list's
    "KNOWNPLUGINS" element, beside other values such as the last scanned folders.

    Several engines may share one data folder. Every save therefore takes a lock file beside the list file,
    re-reads the file and first takes in what other engines changed since this one last read or wrote it
    (types and blacklist entries added, changed or removed there and left alone here), so no engine
    overwrites another's newer scan results. The file is only written by these saves; a changed value is
    saved by saveValuesIfNeeded 3000 ms after the change.
*/
class MPluginListFile : public juce::PropertiesFile
{
public:
    explicit MPluginListFile (const juce::File& file);
    ~MPluginListFile() override;

    /** Fills the list from the file. False (list untouched) when the file holds no list. */
    bool loadList (MKnownPluginList& list);

    /** Merges other engines' changes into the list, then writes the list and every other value. */
    bool saveList (MKnownPluginList& list);

    /** Writes the other values when they changed, keeping the list that is in the file now. */
    bool saveValuesIfNeeded();

    static constexpr const char* listKey = "pluginList";

    static constexpr int saveDelayMs = 3000;

protected:
    void propertyChanged() override;

private:
    struct SaveTimer : public juce::Timer
    {
        explicit SaveTimer (MPluginListFile& f) : owner (f) {}
        void timerCallback() override;
        MPluginListFile& owner;
    };

    struct Snapshot
    {
        juce::Array<mirvo::PluginDescription> types;
        juce::StringArray blacklist;
        bool valid = false;
    };

    static Snapshot snapshotOf (const juce::XmlElement* knownPlugins);
    std::unique_ptr<juce::XmlElement> readListOnDisk() const;
    void mergeChangesOnDisk (MKnownPluginList& list, const Snapshot& onDisk) const;

    juce::File lockFile;
    SaveTimer saveTimer { *this };
    Snapshot lastKnown;   // the list as the file held it when this engine last read or wrote it

    JUCE_DECLARE_NON_COPYABLE (MPluginListFile)
};

#pragma once

#include "MPluginTree.h"
#include "MScanStatusText.h"
#include "MKnownPluginsContent.h"

class MScanPaths;
#include <juce_data_structures/juce_data_structures.h>

/** The engine's list of known plug-in types and its blacklist of files that are not scanned again.

    New types go to index 0. Every change sends a change message (asynchronously, on the message thread), which
    the data-folder singleton answers by saving the list file. Everything runs on the message thread except
    scanAndAddFile and what it calls, which run on the scan thread.
*/
class MKnownPluginList : public juce::ChangeBroadcaster
{
public:
    using PluginDescription = mirvo::PluginDescription;
    using PluginTree = mirvo::PluginTree;

    enum SortMethod
    {
        defaultOrder = 0,
        sortAlphabetically,
        sortByCategory,
        sortByManufacturer,
        sortByFormat,
        sortByFileSystemLocation,
        sortByInfoUpdateTime
    };

    /** Scans one file some other way than the format's own search (the external scanner program). */
    class CustomScanner
    {
    public:
        virtual ~CustomScanner() = default;

        /** Appends what the file holds to results; statusText may be extended to show progress. True when the
            scan gave an answer (even an empty one), false when it gave none: the list then blacklists the file. */
        virtual bool findPluginTypesFor (juce::AudioPluginFormat& format,
                                         juce::OwnedArray<PluginDescription>& results,
                                         const juce::String& fileOrIdentifier,
                                         MScanStatusText& statusText,
                                         juce::PropertiesFile* properties) = 0;

        virtual void scanFinished() {}

        /** True when the thread pool job or thread running this scan has been asked to stop. */
        bool shouldExit() const noexcept;
    };

    static constexpr int menuIdBase = 0x324503f4;

    MKnownPluginList();
    ~MKnownPluginList() override;

    int getNumTypes() const;
    PluginDescription* getType (int index) const;

    /** A copy of every description, in list order. */
    juce::Array<PluginDescription> getTypes() const;

    void clear();
    PluginDescription* getTypeForFile (const juce::String& fileOrIdentifier) const;
    PluginDescription* getTypeForIdentifierString (const juce::String& identifier) const;

    /** A duplicate (same file and uid) is overwritten in place without a change message and gives false;
        anything else is inserted at index 0 and gives true. */
    bool addType (const PluginDescription& description);
    void removeType (int index);

    /** Scans one file with the custom scanner or the format; copies of what was found are appended to
        typesFound (the only result: this always returns false). */
    bool scanAndAddFile (const juce::String& fileOrIdentifier, bool dontRescanIfAlreadyInList,
                         juce::OwnedArray<PluginDescription>& typesFound, juce::AudioPluginFormat& format,
                         MScanStatusText& statusText, juce::PropertiesFile* properties);

    /** Scans each entry with every format that may hold it; folders are walked level by level, each real
        folder once (links that loop back end there). */
    void scanAndAddDragAndDroppedFiles (juce::AudioPluginFormatManager& formatManager,
                                        const juce::StringArray& files,
                                        juce::OwnedArray<PluginDescription>& typesFound,
                                        juce::PropertiesFile* properties);

    void scanFinished();

    juce::StringArray getBlacklistedFiles() const;
    void addToBlacklist (const juce::String& fileOrIdentifier);
    void removeFromBlacklist (const juce::String& fileOrIdentifier);
    void clearBlacklistedFiles();

    void sort (SortMethod method, bool forwards);

    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Copies of the types and the blacklist, in list order, as createXml would write them. */
    MKnownPluginsContent getContent() const;

    /** Replaces types and blacklist. Types are added one by one at index 0, so the list ends in the reverse
        of the element's order, and of two duplicates the later one's values win. */
    void recreateFromXml (const juce::XmlElement& xml);

    std::unique_ptr<PluginTree> createTree (SortMethod method) const;

    void addToMenu (juce::PopupMenu& menu, SortMethod method, const juce::String& currentlyTickedPluginId = {}) const;
    int getIndexChosenByMenu (int menuResultCode) const;

    /** Takes ownership; deletes the scanner installed before (null removes it). */
    void setCustomScanner (std::unique_ptr<CustomScanner> newScanner);
    CustomScanner* getCustomScanner() const noexcept { return scanner.get(); }

    /** Recursive; held around every read or change of the types. */
    const juce::CriticalSection& getTypesArrayLock() const noexcept { return typesArrayLock; }

private:
    void scanDroppedEntries (juce::AudioPluginFormatManager& formatManager, const juce::StringArray& files,
                             juce::OwnedArray<PluginDescription>& typesFound, juce::PropertiesFile* properties,
                             MScanPaths& paths);

    juce::OwnedArray<PluginDescription> types;
    juce::StringArray blacklist;
    std::unique_ptr<CustomScanner> scanner;
    juce::CriticalSection scanLock;
    juce::CriticalSection typesArrayLock;

    JUCE_DECLARE_NON_COPYABLE (MKnownPluginList)
};

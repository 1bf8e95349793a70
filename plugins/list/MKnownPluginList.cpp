/*
 * Keeps the known plug-in types and the blacklist, fills them from scans and turns them into XML,
 * trees and menus. A scan goes through scanAndAddFile, which asks the custom scanner, or the
 * format when none is installed, and hands each hit to addType. typesArrayLock guards the types
 * and the blacklist alike; changes are made inside it and the change message is sent after it is
 * left. Menu ids are list indices plus menuIdBase, so a menu result has to be resolved before the
 * list changes.
 */
#include "MKnownPluginList.h"
#include "MKnownPluginsContent.h"
#include "MPluginSorter.h"
#include "MScanPaths.h"

using mirvo::PluginDescription;
using mirvo::PluginTree;

bool MKnownPluginList::CustomScanner::shouldExit() const noexcept
{
    // The job is asked first: a pool thread is a juce::Thread too, but a request to stop a single
    // job is recorded on the job, not on its thread.
    if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
        return job->shouldExit();

    if (auto* thread = juce::Thread::getCurrentThread())
        return thread->threadShouldExit();

    // Neither a pool job nor a JUCE thread, as on the message thread: there is nothing that could
    // carry a stop request.
    return false;
}

MKnownPluginList::MKnownPluginList() = default;
MKnownPluginList::~MKnownPluginList() = default;

int MKnownPluginList::getNumTypes() const
{
    const juce::ScopedLock sl (typesArrayLock);
    return types.size();
}

PluginDescription* MKnownPluginList::getType (int index) const
{
    const juce::ScopedLock sl (typesArrayLock);
    // An index out of range gives null. The pointer is to the list's own object, which keeps its
    // address through sort and through an overwrite in addType, and dies with removeType or clear.
    return types[index];
}

juce::Array<PluginDescription> MKnownPluginList::getTypes() const
{
    const juce::ScopedLock sl (typesArrayLock);
    juce::Array<PluginDescription> copies;
    copies.ensureStorageAllocated (types.size());

    for (auto* t : types)
        copies.add (*t);

    return copies;
}

void MKnownPluginList::clear()
{
    bool hadTypes;

    {
        const juce::ScopedLock sl (typesArrayLock);
        hadTypes = ! types.isEmpty();
        types.clear();
    }

    if (hadTypes)
        sendChangeMessage();
}

PluginDescription* MKnownPluginList::getTypeForFile (const juce::String& fileOrIdentifier) const
{
    const juce::ScopedLock sl (typesArrayLock);

    for (auto* t : types)
        if (t->fileOrIdentifier == fileOrIdentifier)
            return t;

    return nullptr;
}

PluginDescription* MKnownPluginList::getTypeForIdentifierString (const juce::String& identifier) const
{
    const juce::ScopedLock sl (typesArrayLock);

    for (auto* t : types)
        if (t->matchesIdentifierString (identifier))
            return t;

    return nullptr;
}

bool MKnownPluginList::addType (const PluginDescription& description)
{
    {
        const juce::ScopedLock sl (typesArrayLock);

        for (int i = types.size(); --i >= 0;)
        {
            if (types.getUnchecked (i)->isDuplicateOf (description))
            {
                *types.getUnchecked (i) = description;
                return false;
            }
        }

        // Indices taken before this call are now one short: the type that was at 0 is at 1.
        types.insert (0, new PluginDescription (description));
    }

    sendChangeMessage();
    return true;
}

void MKnownPluginList::removeType (int index)
{
    {
        const juce::ScopedLock sl (typesArrayLock);
        // OwnedArray ignores an index out of range; the message below is sent even then.
        types.remove (index);
    }

    sendChangeMessage();
}

bool MKnownPluginList::scanAndAddFile (const juce::String& fileOrIdentifier, bool dontRescanIfAlreadyInList,
                                       juce::OwnedArray<PluginDescription>& typesFound,
                                       juce::AudioPluginFormat& format, MScanStatusText& statusText,
                                       juce::PropertiesFile* properties)
{
    {
        // The lock covers just these checks and is left before the scan, since the external
        // scanner with its default timing may need four attempts of about 120 seconds each (1201
        // polls of 100 ms).
        const juce::ScopedLock sl (scanLock);

        if (dontRescanIfAlreadyInList && getTypeForFile (fileOrIdentifier) != nullptr)
        {
            const juce::ScopedLock tl (typesArrayLock);

            // One file can hold several types, so the loop goes on after a match and copies each
            // one of this format, last in the list first.
            for (int i = types.size(); --i >= 0;)
            {
                auto* t = types.getUnchecked (i);

                if (t->fileOrIdentifier == fileOrIdentifier && t->pluginFormatName == format.getName())
                    typesFound.add (new PluginDescription (*t));
            }

            return false;
        }

        if (getBlacklistedFiles().contains (fileOrIdentifier))
            return false;
    }

    // Loading a FIFO or a device named like a plug-in would block the scan for good.
    if (juce::File::isAbsolutePath (fileOrIdentifier) && MScanPaths::isSpecialFile (fileOrIdentifier))
        return false;

    juce::OwnedArray<PluginDescription> found;

    if (scanner != nullptr)
    {
        // False means that no attempt gave an answer. MCustomScanner gives true for a cancelled
        // scan, so stopping a scan does not blacklist the file it had reached.
        if (! scanner->findPluginTypesFor (format, found, fileOrIdentifier, statusText, properties))
            addToBlacklist (fileOrIdentifier);
    }
    else
    {
        juce::OwnedArray<juce::PluginDescription> juceFound;
        format.findAllTypesForFile (juceFound, fileOrIdentifier);

        for (auto* j : juceFound)
            found.add (new PluginDescription (PluginDescription::fromJuce (*j)));
    }

    // found deletes its objects on return, so the list and the caller get copies. A duplicate just
    // updates the list, yet it still reaches typesFound.
    for (auto* d : found)
    {
        addType (*d);
        typesFound.add (new PluginDescription (*d));
    }

    const juce::ScopedLock sl (scanLock);
    return false;
}

void MKnownPluginList::scanAndAddDragAndDroppedFiles (juce::AudioPluginFormatManager& formatManager,
                                                      const juce::StringArray& files,
                                                      juce::OwnedArray<PluginDescription>& typesFound,
                                                      juce::PropertiesFile* properties)
{
    MScanPaths paths;
    scanDroppedEntries (formatManager, files, typesFound, properties, paths);
}

void MKnownPluginList::scanDroppedEntries (juce::AudioPluginFormatManager& formatManager,
                                           const juce::StringArray& files,
                                           juce::OwnedArray<PluginDescription>& typesFound,
                                           juce::PropertiesFile* properties, MScanPaths& paths)
{
    for (auto& entry : files)
    {
        for (auto* format : formatManager.getFormats())
        {
            if (format->fileMightContainThisPluginType (entry))
            {
                MScanStatusText status (entry);
                scanAndAddFile (entry, true, typesFound, *format, status, properties);
            }
        }

        // An entry may be an identifier instead of a path. juce::File expects an absolute path, so
        // such an entry becomes the empty File, which the next test turns away.
        const juce::File f (juce::File::isAbsolutePath (entry) ? juce::File (entry) : juce::File());

        if (f != juce::File() && paths.enterFolder (f))
        {
            juce::StringArray children;

            for (auto& child : f.findChildFiles (juce::File::findFilesAndDirectories, false))
                children.add (child.getFullPathName());

            // The same paths object goes down through the recursion; it remembers the folders
            // entered so far, which is what ends a loop of links.
            scanDroppedEntries (formatManager, children, typesFound, properties, paths);
        }
    }

    // Runs at the end of each level: dropping folder A that holds folder B calls it for B, for A
    // and for the drop itself, three times. A scanner must therefore accept repeated calls.
    scanFinished();
}

void MKnownPluginList::scanFinished()
{
    if (scanner != nullptr)
        scanner->scanFinished();
}

juce::StringArray MKnownPluginList::getBlacklistedFiles() const
{
    const juce::ScopedLock sl (typesArrayLock);
    return blacklist;
}

void MKnownPluginList::addToBlacklist (const juce::String& fileOrIdentifier)
{
    {
        const juce::ScopedLock sl (typesArrayLock);

        // A file is held once; adding it again changes nothing and sends no message.
        if (blacklist.contains (fileOrIdentifier))
            return;

        blacklist.add (fileOrIdentifier);
    }

    sendChangeMessage();
}

void MKnownPluginList::removeFromBlacklist (const juce::String& fileOrIdentifier)
{
    {
        const juce::ScopedLock sl (typesArrayLock);
        auto index = blacklist.indexOf (fileOrIdentifier);

        if (index < 0)
            return;

        blacklist.remove (index);
    }

    sendChangeMessage();
}

void MKnownPluginList::clearBlacklistedFiles()
{
    {
        const juce::ScopedLock sl (typesArrayLock);

        if (blacklist.isEmpty())
            return;

        blacklist.clear();
    }

    sendChangeMessage();
}

void MKnownPluginList::sort (SortMethod method, bool forwards)
{
    if (method == defaultOrder)
        return;

    bool changed = false;

    {
        const juce::ScopedLock sl (typesArrayLock);
        // Sorting moves the pointers, not the descriptions, so comparing the pointers place by
        // place afterwards shows whether the order changed. A list already in order sends no
        // message and causes no needless save.
        juce::Array<PluginDescription*> before (types.begin(), types.size());
        const mirvo::PluginSorter sorter (method, forwards);

        std::stable_sort (types.begin(), types.end(),
                          [&sorter] (const PluginDescription* a, const PluginDescription* b) { return sorter (*a, *b); });

        for (int i = 0; i < types.size(); ++i)
            changed = changed || before.getUnchecked (i) != types.getUnchecked (i);
    }

    if (changed)
        sendChangeMessage();
}

std::unique_ptr<juce::XmlElement> MKnownPluginList::createXml() const
{
    return getContent().createXml();
}

MKnownPluginsContent MKnownPluginList::getContent() const
{
    MKnownPluginsContent content;
    content.valid = true;
    // Types and blacklist are copied under one lock, so they belong to the same moment even while
    // a scan is adding types.
    const juce::ScopedLock sl (typesArrayLock);
    content.types.ensureStorageAllocated (types.size());

    for (auto* t : types)
        content.types.add (*t);

    content.blacklist = blacklist;
    return content;
}

void MKnownPluginList::recreateFromXml (const juce::XmlElement& xml)
{
    clear();
    clearBlacklistedFiles();

    const auto content = MKnownPluginsContent::read (&xml);

    {
        const juce::ScopedLock sl (typesArrayLock);
        blacklist.addArray (content.blacklist);
    }

    // createXml writes in list order and this loop reverses it, so each round of saving and
    // loading turns the list over: A, B, C comes back as C, B, A.
    for (auto& d : content.types)
        addType (d);
}

std::unique_ptr<PluginTree> MKnownPluginList::createTree (SortMethod method) const
{
    // Sorts a copy: the list keeps its own order, on which the menu ids depend.
    auto sorted = getTypes();
    std::stable_sort (sorted.begin(), sorted.end(), mirvo::PluginSorter (method, true));
    return PluginTree::build (sorted, method);
}

namespace
{
    void addTreeToMenu (const PluginTree& tree, juce::PopupMenu& menu,
                        const juce::Array<PluginDescription>& listed, const juce::String& ticked)
    {
        for (auto* sub : tree.subFolders)
        {
            juce::PopupMenu subMenu;
            addTreeToMenu (*sub, subMenu, listed, ticked);
            menu.addSubMenu (sub->folder, subMenu, true, nullptr, sub->containsIdentifier (ticked));
        }

        for (auto& pd : tree.plugins)
        {
            auto text = pd.name;

            for (auto& other : tree.plugins)
            {
                // Comparing addresses keeps an entry from matching itself. Two types named
                // "Reverb" in one folder, in the formats VST and VST3, show as "Reverb (VST)" and
                // "Reverb (VST3)"; the break adds the suffix once however many share the name.
                if (&other != &pd && other.name == pd.name)
                {
                    text << " (" << pd.pluginFormatName << ')';
                    break;
                }
            }

            int index = -1;

            // The tree is built from sorted copies, so neither position nor address leads back to
            // the list. The type is looked up by value, and the first match gives the index;
            // without one it gets no menu item.
            for (int i = 0; i < listed.size() && index < 0; ++i)
                if (listed.getReference (i).isDuplicateOf (pd) && listed.getReference (i).pluginFormatName == pd.pluginFormatName)
                    index = i;

            if (index >= 0)
                menu.addItem (index + MKnownPluginList::menuIdBase, text, true, pd.matchesIdentifierString (ticked));
        }
    }
}

void MKnownPluginList::addToMenu (juce::PopupMenu& menu, SortMethod method, const juce::String& ticked) const
{
    // Held across both calls so that the tree and the indices come from the same list; createTree
    // and getTypes take it again, which works because it is recursive.
    const juce::ScopedLock sl (typesArrayLock);
    auto tree = createTree (method);
    addTreeToMenu (*tree, menu, getTypes(), ticked);
}

int MKnownPluginList::getIndexChosenByMenu (int menuResultCode) const
{
    // Undoes the offset of addTreeToMenu: menuIdBase + 2 gives index 2. A dismissed menu returns
    // 0, which becomes negative here and so gives -1, as does an id past the end of the list.
    auto index = menuResultCode - menuIdBase;
    return juce::isPositiveAndBelow (index, getNumTypes()) ? index : -1;
}

void MKnownPluginList::setCustomScanner (std::unique_ptr<CustomScanner> newScanner)
{
    // Moving in the pointer already held would delete the scanner and keep its dead address. Null
    // passed when none is installed also ends here.
    if (newScanner.get() == scanner.get())
    {
        newScanner.release();   // the installed one already owns it
        return;
    }

    scanner = std::move (newScanner);
}

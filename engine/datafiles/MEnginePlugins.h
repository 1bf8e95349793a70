#pragma once

#include "plugins/list/MKnownPluginList.h"
#include "plugins/list/MPluginListFile.h"
#include "plugins/list/MPluginListWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

/** The engine's plug-ins: the formats, the known-plug-in list with its file (saved after every change of
    the list) and the effect menu built from the list.

    Opened and changed on the message thread. The effect menu is swapped whole under a lock, so the
    structural worker and the effect slots may read it from their threads while the list window rebuilds it.
*/
class MEnginePlugins : public juce::ChangeListener
{
public:
    using PluginDescription = mirvo::PluginDescription;
    using PluginTree = mirvo::PluginTree;

    MEnginePlugins() = default;
    ~MEnginePlugins() override;

    /** Reads the list from listFile (which must be openable), listens to it and builds the effect menu; with
        a scanner folder, installs the external scanner on it. */
    void open (const juce::File& listFile, const juce::String& scannerFolder);

    /** Saves a change of the known-plug-in list and rebuilds the menu. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Rebuilds the effect menu from the known-plug-in list: active effects, those marked to show first
        before the rest, each group by name. Instruments are left out. */
    void rebuildPluginMenu();

    /** Copies of the effect menu's descriptions in menu order; safe from any thread. */
    juce::Array<PluginDescription> getPluginMenuEntries() const;

    /** Calls reader with the effect menu's tree (null before the list is open) under the menu's read lock;
        safe from any thread, but the reader must not keep the tree. */
    void readPluginMenuTree (const std::function<void (const PluginTree*)>& reader) const;

    /** The indices into the menu tree's plug-ins that the effect menu offers, in menu order. */
    juce::Array<int> getPluginMenuIndices() const;

    //==============================================================================
    std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    std::unique_ptr<MPluginListFile> pluginListFile;   // "Plugins List.xml"
    std::unique_ptr<MKnownPluginList> knownPlugins;
    MKnownPluginList::CustomScanner* customScanner = nullptr;   // owned by knownPlugins

private:
    std::unique_ptr<MPluginListWriter> pluginListWriter;   // saves knownPlugins to pluginListFile off this thread

    juce::ReadWriteLock pluginMenuLock;
    std::unique_ptr<PluginTree> pluginMenuTree;   // the list's tree in name order
    juce::Array<int> pluginMenuIndices;           // of the tree's plug-ins the menu offers, in menu order

    JUCE_DECLARE_NON_COPYABLE (MEnginePlugins)
};

#include "MEnginePlugins.h"
#include "plugins/list/MCustomScanner.h"

void MEnginePlugins::open (const juce::File& listFile, const juce::String& scannerFolder)
{
    pluginListFile = std::make_unique<MPluginListFile> (listFile);
    formatManager = std::make_unique<juce::AudioPluginFormatManager>();
    knownPlugins = std::make_unique<MKnownPluginList>();
    formatManager->addDefaultFormats();
    pluginListFile->loadList (*knownPlugins);
    // Filling the list is no change to save: drop its pending change message before listening.
    knownPlugins->dispatchPendingMessages();
    pluginListWriter = std::make_unique<MPluginListWriter> (*pluginListFile, *knownPlugins);
    knownPlugins->addChangeListener (this);

    if (scannerFolder.isNotEmpty())
    {
        auto scanner = std::make_unique<MCustomScanner> (scannerFolder);
        customScanner = scanner.get();
        knownPlugins->setCustomScanner (std::move (scanner));
    }

    rebuildPluginMenu();
}

MEnginePlugins::~MEnginePlugins()
{
    if (knownPlugins != nullptr)
    {
        // A change still waiting for its asynchronous message would otherwise never reach the file.
        knownPlugins->dispatchPendingMessages();
        knownPlugins->removeChangeListener (this);
        pluginListWriter.reset();   // waits for the last save
        knownPlugins->setCustomScanner (nullptr);
        customScanner = nullptr;
    }
    {
        const juce::ScopedWriteLock lock (pluginMenuLock);
        pluginMenuTree.reset();
        pluginMenuIndices.clear();
    }
    knownPlugins.reset();
    pluginListFile.reset();
    formatManager.reset();
}

void MEnginePlugins::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (knownPlugins == nullptr || source != knownPlugins.get())
        return;
    // Merging and writing 2000 entries takes a quarter of a second: only the copy is made here.
    pluginListWriter->saveSoon();
    rebuildPluginMenu();
}

void MEnginePlugins::rebuildPluginMenu()
{
    if (knownPlugins == nullptr)
        return;

    // Built aside and swapped in under the lock: a worker reading the menu never sees a half-built tree.
    auto tree = knownPlugins->createTree (MKnownPluginList::sortAlphabetically);
    juce::Array<int> indices;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < tree->plugins.size(); ++i)
        {
            const auto& p = tree->plugins.getReference (i);
            if (p.active && ! p.isInstrument && p.topOfList == (pass == 0))
                indices.add (i);
        }

    const juce::ScopedWriteLock lock (pluginMenuLock);
    pluginMenuTree = std::move (tree);
    pluginMenuIndices.swapWith (indices);
}

juce::Array<MEnginePlugins::PluginDescription> MEnginePlugins::getPluginMenuEntries() const
{
    const juce::ScopedReadLock lock (pluginMenuLock);
    juce::Array<PluginDescription> entries;
    if (pluginMenuTree != nullptr)
        for (int index : pluginMenuIndices)
            entries.add (pluginMenuTree->plugins.getReference (index));
    return entries;
}

void MEnginePlugins::readPluginMenuTree (const std::function<void (const PluginTree*)>& reader) const
{
    const juce::ScopedReadLock lock (pluginMenuLock);
    reader (pluginMenuTree.get());
}

juce::Array<int> MEnginePlugins::getPluginMenuIndices() const
{
    const juce::ScopedReadLock lock (pluginMenuLock);
    return pluginMenuIndices;
}

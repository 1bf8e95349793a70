#pragma once

#include "PluginDescription.h"

namespace mirvo
{

/** A folder of the plug-in menu: sub-folders, then plug-ins. It holds copies of the list's descriptions, so
    a menu or worker that keeps a tree is never left pointing at a description the list has since deleted. */
struct PluginTree
{
    juce::String folder;
    juce::OwnedArray<PluginTree> subFolders;
    juce::Array<PluginDescription> plugins;

    bool containsIdentifier (const juce::String& identifier) const;

    /** The menu tree of already sorted descriptions: folders by category (method 2) or manufacturer
        (3 and 4), by file folder (5), else one flat folder. */
    static std::unique_ptr<PluginTree> build (const juce::Array<PluginDescription>& sorted, int method);
};

} // namespace mirvo

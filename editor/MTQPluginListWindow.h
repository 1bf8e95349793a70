#pragma once

#include "MEditorDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MEnginePlugins;
class MirvoTqAudioProcessorEditor;
class MPluginListComponent;

/** The window of the known-plug-in list, behind the Options menu's "Plugins Manager": the plug-in table on
    the data folder's list, formats and list file. Opening it blacklists what the crash file names; closing
    it rebuilds the effect menu from the edited list. It remembers its place in the main settings. Only for a
    data folder whose plug-ins are open. */
class MTQPluginListWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* positionKey = "Plugins Window Position";
    static constexpr const char* defaultPosition = "80 80 1022 682";
    static constexpr int minimumSize = 280;
    static constexpr int maximumSize = 1900;

    MTQPluginListWindow (MirvoTqAudioProcessorEditor& editor, MEditorDataFolder folder);
    ~MTQPluginListWindow() override;

    /** Rebuilds the effect menu, then the editor deletes this window. */
    void closeButtonPressed() override;

    MPluginListComponent& getTable() const;

private:
    MirvoTqAudioProcessorEditor& editor;
    MEditorDataFolder folder;
    MEnginePlugins& plugins;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTQPluginListWindow)
};

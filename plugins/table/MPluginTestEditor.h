#pragma once

#include "PluginEditorWindowTable.h"
#include "plugins/list/PluginDescription.h"

struct MPluginListDialogs;

/** The plug-in table's test window with the plug-in instance and editor it shows. A plug-in's editor must go
    before the plug-in and the window after both, so all three are owned here and deleted in that order. */
class MPluginTestEditor
{
public:
    MPluginTestEditor() = default;
    ~MPluginTestEditor() { close(); }

    /** Closes any open window, then opens the description's editor in a new one; a plug-in that does not load
        or has no editor is reported through dialogs instead. */
    void open (const mirvo::PluginDescription& description, juce::AudioPluginFormatManager& formatManager,
               const MPluginListDialogs& dialogs);

    /** Deletes the editor, then the plug-in, then the window. */
    void close();

    bool isOpen() const noexcept { return window != nullptr; }
    PluginEditorWindowTable* getWindow() const noexcept { return window.get(); }
    juce::AudioPluginInstance* getInstance() const noexcept { return instance.get(); }

    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 128;

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<PluginEditorWindowTable> window;

    JUCE_DECLARE_NON_COPYABLE (MPluginTestEditor)
};

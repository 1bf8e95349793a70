#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The test window of the plug-in table: a plug-in's editor on the desktop, always on top, with only a close
    button. It shows the editor without owning it; closing it hands the deletion of editor, plug-in and
    window (in that order) to onClose. */
class PluginEditorWindowTable : public juce::DocumentWindow
{
public:
    PluginEditorWindowTable (const juce::String& title, juce::Component& editor, std::function<void()> onClose);
    ~PluginEditorWindowTable() override;

    void closeButtonPressed() override;

private:
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (PluginEditorWindowTable)
};

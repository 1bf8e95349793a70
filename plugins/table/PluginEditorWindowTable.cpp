/*
 * Shows a plug-in's editor in a window sized to it and, on closing, detaches the editor before
 * running the callback that deletes everything.
 */
#include "PluginEditorWindowTable.h"
#include "platform/MWindowFocus.h"

PluginEditorWindowTable::PluginEditorWindowTable (const juce::String& title, juce::Component& editor,
                                                  std::function<void()> closed)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton, true),
      onClose (std::move (closed))
{
    setUsingNativeTitleBar (true);
    // Passing true fits the window to the editor, so centreWithSize() must come afterwards to read
    // the final size.
    setContentNonOwned (&editor, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    setAlwaysOnTop (true);
    MWindowFocus::takeWhenShown (*this);
}

PluginEditorWindowTable::~PluginEditorWindowTable()
{
    clearContentComponent();
}

void PluginEditorWindowTable::closeButtonPressed()
{
    setVisible (false);
    clearContentComponent();

    // onClose deletes this window last; nothing here may touch it afterwards.
    if (auto f = onClose)
        f();
}

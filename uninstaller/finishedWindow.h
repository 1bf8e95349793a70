#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The finish page: "... Removing ..." over the log of what was removed, and "Close" once the removal has
    ended. The name is the page's own, kept in lower case. */
class finishedWindow : public juce::Component
{
public:
    finishedWindow();

    /** Shows the text, its over-long lines shortened (MShownText). */
    void setText (const juce::String& text);
    juce::String getText() const { return textEditor.getText(); }
    void showCloseButton();

    /** Called when "exitButton" is pressed. */
    std::function<void()> onClose;

    juce::String folderToRemove;
    bool removeFolderAfterExit = false;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label productVersionLabel;
    juce::TextEditor textEditor;
    juce::TextButton exitButton;
    JUCE_DECLARE_NON_COPYABLE (finishedWindow)
};

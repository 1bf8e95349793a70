#pragma once

#include "MStartCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The start page: the list of what will be removed (or why nothing can be), the "I have checked" toggle
    and the "Uninstall" (or "Close") button. The name is the page's own, kept in lower case. */
class startupText : public juce::Component
{
public:
    explicit startupText (const MStartCheck::Result& check);

    /** Called when "nextStep" is pressed; the owner decides what happens. */
    std::function<void()> onNextStep;

    bool isListChecked() const { return chechList.getToggleState(); }

    bool canProceed = true;
    bool lastProduct = false;
    juce::String dataPath;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextEditor textEditor;
    juce::TextButton nextStep;
    juce::ToggleButton chechList;
    JUCE_DECLARE_NON_COPYABLE (startupText)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The uninstaller's window "Mirvo Installer", centred at its content's size. */
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& productName);
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE (MainWindow)
};

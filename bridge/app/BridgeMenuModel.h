// BridgeMenuModel: the bridge window's menu bar (bank and program files, MIDI learn, oversampling, programs).
#pragma once

#include "BridgeSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The six menus of the bridge window. "<" and ">" act as buttons: building their menu steps the program
    and sets programStepped, so the window closes the menu again. */
class BridgeMenuModel : public juce::MenuBarModel
{
public:
    explicit BridgeMenuModel (BridgeSession&);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** Most programs the "Program" menu lists. */
    static constexpr int maxProgramItems = 999;

    enum MenuIndex { fileMenu, learnMenu, oversampleMenu, previousMenu, nextMenu, programMenu };

private:
    void stepProgram (int delta);
    void learnItemSelected (int id);

    BridgeSession& session;
};

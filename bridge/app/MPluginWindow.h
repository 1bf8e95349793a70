// MPluginWindow: the bridge's window around the hosted plug-in's editor, with its menu bar.
#pragma once

#include "BridgeMenuModel.h"
#include "BridgeSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the plug-in's editor (when it has one) under the bridge's menu bar. At most one exists; the
    application timer creates and deletes it on the message thread. */
class MPluginWindow : public juce::DocumentWindow,
                      private juce::Timer
{
public:
    explicit MPluginWindow (BridgeSession&);
    ~MPluginWindow() override;

    /** Remembers the window's position in the session. */
    void rememberPosition();

    /** Moves the window to the remembered position, keeping its size. */
    void moveToRemembered();

    /** The native handle of the editor inside the window (0 when it has none). */
    juce::int32 getEditorHandle() const;

    /** Set when the close button asks the owner to delete the window. */
    std::function<void()> onCloseButton;

    static constexpr int titleBarHeight = 16;
    static constexpr int emptySize = 200;
    /** Added to the y the engine gave for a window that does not follow the engine's. */
    static constexpr int standaloneOffsetY = 36;

private:
    void closeButtonPressed() override;
    void timerCallback() override;
    void moved() override;
    void resized() override;
    /** Tells the command thread where the window is and what it holds. */
    void publish();

    BridgeSession& session;
    BridgeMenuModel menus;
    int shownProgram = 0;
};

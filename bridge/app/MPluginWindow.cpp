/*
 * Shows the plug-in's editor under a menu bar and keeps the session informed about the window. The
 * constructor creates the editor, places the window and publishes its bounds and handle; each move
 * or resize publishes them again. A timer follows the plug-in's current program for the menus. The
 * window has to be destroyed before the plug-in is unloaded, because it deletes the editor itself.
 */
#include "MPluginWindow.h"

MPluginWindow::MPluginWindow (BridgeSession& s)
    : juce::DocumentWindow (s.arguments.titleSuffix, juce::Colours::black,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      session (s),
      menus (s)
{
    setOpaque (true);
    setTitleBarHeight (titleBarHeight);
    setSize (emptySize, emptySize);

    juce::AudioProcessorEditor* editor = nullptr;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p) { editor = p.createEditorIfNeeded(); });
    if (editor != nullptr)
        setContentNonOwned (editor, true);

    setMenuBar (&menus);
    setAlwaysOnTop (session.followEngineWindow.load());
    setVisible (true);

    const int width = getWidth();
    // The menu bar takes its space from the window, so its height is added to keep the editor
    // whole: 400 with a bar of 24 becomes 424.
    const int height = getHeight() + getLookAndFeel().getDefaultMenuBarHeight();
    const int x = session.windowX.load(), y = session.windowY.load();

    // A position of 0, 0 counts as none remembered, and the window is centred.
    if (x != 0 || y != 0)
    {
        // Where a window of ours was is where it comes back; only the engine's position gets the offset.
        const bool below = ! session.followEngineWindow && session.windowYFromEngine;
        setBounds (x, y + (below ? standaloneOffsetY : 0), width, height);
    }
    else
    {
        centreWithSize (width, height);
        rememberPosition();
    }

    session.editorExists = editor != nullptr;
    session.windowExists = true;
    // Needed although the calls above already published: until editorExists is set, the handle is
    // given as 0.
    publish();
    startTimer (200);
}

MPluginWindow::~MPluginWindow()
{
    // Stopped first, so that no tick calls into the plug-in during the teardown.
    stopTimer();
    session.editorExists = false;
    session.windowExists = false;
    session.editorHandle = 0;

    // The editor goes before its plug-in (a reload deletes this window first), under the lock that keeps
    // the other threads out of the plug-in.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
    {
        clearContentComponent();
        const juce::ScopedLock sl (session.host.getLock());
        delete editor;
    }

    // The base class outlives the menus member, so it must let go of it here.
    setMenuBar (nullptr);
}

void MPluginWindow::rememberPosition()
{
    session.windowX = getX();
    session.windowY = getY();
    session.windowYFromEngine = false;
}

void MPluginWindow::moveToRemembered()
{
    setTopLeftPosition (session.windowX.load(), session.windowY.load());
}

juce::int32 MPluginWindow::getEditorHandle() const
{
    if (! session.editorExists)
        return 0;

    if (auto* content = getContentComponent())
        if (auto* peer = content->getPeer())
            return (juce::int32) (juce::pointer_sized_int) peer->getNativeHandle();

    return 0;
}

void MPluginWindow::publish()
{
    session.windowLeft = getX();
    session.windowTop = getY();
    session.windowWidth = getWidth();
    session.windowHeight = getHeight();
    session.editorHandle = getEditorHandle();
}

void MPluginWindow::moved()
{
    juce::DocumentWindow::moved();
    publish();
}

void MPluginWindow::resized()
{
    juce::DocumentWindow::resized();
    publish();
}

void MPluginWindow::closeButtonPressed()
{
    // Stored before the callback, so the position is kept even if that closes the window.
    rememberPosition();
    if (onCloseButton)
        onCloseButton();
}

void MPluginWindow::timerCallback()
{
    // Stays -1 when no plug-in could be asked, which leaves the menus alone.
    int current = -1;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p) { current = p.getCurrentProgram(); });

    if (current >= 0 && current != shownProgram)
    {
        shownProgram = current;
        menus.menuItemsChanged();
    }

    // The exchange clears the request as it reads it, so one request closes the menus once.
    if (session.programStepped.exchange (false))
        juce::PopupMenu::dismissAllActiveMenus();
}

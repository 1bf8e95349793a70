// BridgeGUIApplication: the bridge program's application object (MirvoBridgeGUI), one hosted plug-in per process.
#pragma once

#include "bridge/link/BridgePipes.h"
#include "BridgeSession.h"
#include "BridgeThreadOwner.h"
#include "LookAndFeelEx.h"
#include "MPluginWindow.h"
#include "MThread.h"
#include "MThread2.h"
#include "MThreadPing.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Hosts one plug-in for one proxy in the engine: three pipe threads serve the link, and the message thread
    runs the timer that opens and closes the window and reloads the plug-in at a new oversampling factor.
    Everything that deletes (the window, the plug-in, the pipes) happens on the message thread once the pipe
    threads have stopped, so no thread waits for another that waits for it. */
class BridgeGUIApplication : public juce::JUCEApplication,
                             private juce::Timer,
                             private juce::AudioProcessorListener,
                             private BridgeThreadOwner
{
public:
    BridgeGUIApplication();
    ~BridgeGUIApplication() override;

    const juce::String getApplicationName() override    { return "MirvoBridgeGUI"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

private:
    void timerCallback() override;
    void openWindow();
    void closeWindow();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // BridgeThreadOwner
    void startCommandThread() override;
    void startWatchdog() override;
    void requestQuit() override;
    void requestQuitAfterMessages() override;
    void moveWindow() override;
    void onMessageThread (std::function<void()> f) override;

    BridgeSession session;
    BridgePipes pipes;
    LookAndFeelEx lookAndFeel;
    std::unique_ptr<MPluginWindow> window;
    bool isShutDown = false;

    /** Quits once no message box is open. */
    struct QuitWhenNoneOpen : juce::Timer
    {
        void timerCallback() override
        {
            if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
            {
                stopTimer();
                juce::JUCEApplicationBase::quit();
            }
        }
    } quitWhenMessagesClosed;

    MThread streamThread { session, pipes, *this };
    MThread2 commandThread { session, pipes.command, *this };
    MThreadPing watchdog { pipes.ping, *this };
};

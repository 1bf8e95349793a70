/*
 * Runs the bridge process from start to exit. The constructor reads the arguments into the session
 * and starts the stream thread and a timer; the command thread and watchdog start when asked
 * through the BridgeThreadOwner calls. Other threads leave requests as session flags or posted
 * messages, and the message thread acts on them in the timer tick or the posted call. Shutdown
 * reverses this in a fixed order: flag, timers, threads, window, plug-in, pipes.
 */
#include "BridgeGUIApplication.h"
#include "platform/MWindowFocus.h"
#include "platform/MCrashExit.h"
#include "platform/MNamedPipe.h"
#include "platform/MUserMessages.h"

namespace
{
    // Delay in ms before the first tick only; each later one uses the interval that finishTick
    // returns.
    constexpr int firstTickMs = 500;
}

BridgeGUIApplication::BridgeGUIApplication()
{
    MCrashExit::install();
    MNamedPipe::ignoreSigpipeInThisProcess();

    // The session is filled in before the stream thread starts, since that thread shares it.
    session.arguments = BridgeLaunchArguments::fromCommandLine (getCommandLineParameterArray());
    session.parameterListener = this;
    lookAndFeel.setMenuFont (session.arguments.menuFontText);

    streamThread.startThread();
    startTimer (firstTickMs);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

BridgeGUIApplication::~BridgeGUIApplication()
{
    shutdown();
}

void BridgeGUIApplication::shutdown()
{
    // Reached from a system quit, from the framework's own shutdown and from the destructor; only
    // the first call does the work.
    if (isShutDown)
        return;
    isShutDown = true;
    // Set before the threads are stopped, so that calls already posted through onMessageThread do
    // nothing when they run.
    session.exiting = true;
    stopTimer();
    quitWhenMessagesClosed.stopTimer();

    // The stream thread ends after its current message and writes the exit byte; then nothing but this
    // thread touches the plug-in, and the window and plug-in go here, on the message thread.
    for (juce::Thread* t : { (juce::Thread*) &streamThread, (juce::Thread*) &commandThread, (juce::Thread*) &watchdog })
        t->signalThreadShouldExit();
    // All three were signalled first, so they wind down side by side and the waits of up to 4 s
    // each overlap instead of starting one after another.
    for (juce::Thread* t : { (juce::Thread*) &streamThread, (juce::Thread*) &commandThread, (juce::Thread*) &watchdog })
        t->stopThread (4000);

    // The window goes before the plug-in whose editor it shows, and both go before the pipes.
    closeWindow();
    session.host.unload();
    pipes.close();
    // JUCE keeps only a pointer to the default look, so it is cleared before the lookAndFeel
    // member is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void BridgeGUIApplication::systemRequestedQuit()
{
    shutdown();
    quit();
}

void BridgeGUIApplication::requestQuit()
{
    juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
}

void BridgeGUIApplication::requestQuitAfterMessages()
{
    // Posted behind the messages, which are modal once shown; polled until none is left open.
    juce::MessageManager::callAsync ([this] { quitWhenMessagesClosed.startTimer (200); });
}

void BridgeGUIApplication::onMessageThread (std::function<void()> f)
{
    juce::MessageManager::callAsync ([this, f = std::move (f)]
    {
        // Tested when the message runs, not when it is posted, because shutdown may come in
        // between.
        if (! session.exiting)
            f();
    });
}

void BridgeGUIApplication::moveWindow()
{
    onMessageThread ([this]
    {
        if (window != nullptr && session.followEngineWindow)
            window->moveToRemembered();
    });
}

void BridgeGUIApplication::startCommandThread()
{
    commandThread.startThread();
}

void BridgeGUIApplication::startWatchdog()
{
    watchdog.startThread (juce::Thread::Priority::low);
}

// JUCE calls this on whichever thread changed the parameter, so it only records the change for the
// session and touches no window.
void BridgeGUIApplication::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    session.outgoingChanges.add (index, value);
    session.learn.parameterChanged (index);
}

void BridgeGUIApplication::closeWindow()
{
    if (window == nullptr)
        return;

    window->rememberPosition();
    window.reset();
}

void BridgeGUIApplication::openWindow()
{
    // An open window is brought forward, not rebuilt; its always-on-top state is set again because
    // followEngineWindow may have changed since.
    if (window != nullptr)
    {
        window->rememberPosition();
        window->setAlwaysOnTop (session.followEngineWindow.load());
        MWindowFocus::takeWhenShown (*window);
        return;
    }

    if (! session.host.isLoaded())
        return;

    // Without a display the framework's window would crash the bridge: the plug-in goes on without one.
    if (! MUserMessages::canShowWindows())
    {
        MUserMessages::log ("MirvoBridgeGUI", "No display: the plug-in's window cannot be opened.");
        return;
    }

    window = std::make_unique<MPluginWindow> (session);
    // Closing is posted because the callback comes from the window itself; deleting it there would
    // destroy an object whose method is still running.
    window->onCloseButton = [this] { juce::MessageManager::callAsync ([this] { closeWindow(); }); };
    window->setUsingNativeTitleBar (true);
    window->setAlwaysOnTop (session.followEngineWindow.load());

    juce::String name;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p) { name = p.getName(); });
    window->setName (name + " (" + session.arguments.titleSuffix + ")");
    window->setVisible (true);
    MWindowFocus::takeWhenShown (*window);
}

void BridgeGUIApplication::timerCallback()
{
    // Stopped for the length of the tick and restarted at its end, so the interval counts from the
    // end of the work, however long a reload takes.
    stopTimer();
    if (session.exiting)
        return;

    // exchange reads and clears the flag in one step, so a request arriving during closeWindow is
    // kept for the next tick. Close is handled before open: with both set, the window is rebuilt.
    if (session.closeEditorRequest.exchange (false))
        closeWindow();

    if (session.openEditorRequest.exchange (false))
        openWindow();

    if (session.oversampling.reloadDue())
    {
        // The editor belongs to the instance about to be replaced, so the window closes first; the
        // flag set below makes the next tick open a new one.
        closeWindow();
        session.host.reloadAtFactor (session.oversampling.applyRequested());
        session.openEditorRequest = true;
    }

    startTimer (session.oversampling.finishTick());
}

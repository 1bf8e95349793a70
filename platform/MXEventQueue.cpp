// The framework's X display and its Xlib entry points.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "MXEventQueue.h"
#include "MMessageThreadTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
bool anyWindowShown()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && c->getPeer() != nullptr)
            return true;
    return false;
}

/** Deleted with the framework's other singletons, while its message loop still stands. */
struct Watch : MMessageThreadTimer, juce::DeletedAtShutdown
{
    ~Watch() override;

    void timerCallback() override
    {
        MXEventQueue::dispatchQueued();
        if (! anyWindowShown())
            stopTimer();
    }
};

Watch* watch = nullptr;

Watch::~Watch()
{
    watch = nullptr;
}
} // namespace

bool MXEventQueue::dispatchQueued()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        if (x->xEventsQueued (display, QueuedAlready) <= 0)
            return false;
        connection = x->xConnectionNumber (display);
    }
    // The callback reads and dispatches until Xlib has nothing more, queued or on the connection.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
   #else
    return false;
   #endif
}

void MXEventQueue::watchWhileWindowsShown()
{
    if (watch == nullptr)
        watch = new Watch();
    if (! watch->isTimerRunning())
        watch->startTimer (tickMs);
}

bool MXEventQueue::isWatching()
{
    return watch != nullptr && watch->isTimerRunning();
}

// The framework's X display and its Xlib entry points, to raise a window where no window manager does.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "MWindowFocus.h"
#include "MXEventQueue.h"

void MWindowFocus::takeWhenShown (juce::Component& window, juce::Component* keyTarget)
{
    // Owns itself: it goes once the window has the focus, is hidden or deleted, or the time is up.
    (new MWindowFocus (window, keyTarget, false))->finishIfDone();
}

void MWindowFocus::holdWhileShown (juce::Component& menu)
{
    (new MWindowFocus (menu, nullptr, true))->finishIfDone();
}

void MWindowFocus::takeForCurrentModal()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        if (modal->isOnDesktop())
            takeWhenShown (*modal);
}

MWindowFocus::MWindowFocus (juce::Component& w, juce::Component* target, bool holdFocus)
    : window (&w), keyTarget (target), startTime (juce::Time::getMillisecondCounter()), hold (holdFocus)
{
    w.addComponentListener (this);
    startTimer (retryMs);
    // Its own focus checks are round trips to the server, like the framework's, which may leave the user's keys
    // and clicks in Xlib's queue.
    MXEventQueue::watchWhileWindowsShown();
}

MWindowFocus::~MWindowFocus()
{
    if (auto* w = window.getComponent())
        w->removeComponentListener (this);
}

void MWindowFocus::componentBeingDeleted (juce::Component& w)
{
    w.removeComponentListener (this);
    window = nullptr;
    delete this;
}

void MWindowFocus::finishIfDone()
{
    if (inAttempt)
        return;   // toFront itself reports the window brought to front
    const bool done = attempt();
    auto* w = window.getComponent();
    if (hold && w != nullptr && w->isVisible() && w->getPeer() != nullptr)
        return;   // a held menu's watch ends only when it goes
    // Watched a little longer once it has the focus: the framework may replace a window just shown by a new
    // one (a change of its title bar), which must take the focus again.
    const auto elapsed = juce::Time::getMillisecondCounter() - startTime;
    if ((done && elapsed > (juce::uint32) settleMs) || elapsed > (juce::uint32) giveUpMs)
        delete this;
}

bool MWindowFocus::focusIsInThisProcess()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i))
            if (auto* peer = c->getPeer(); peer != nullptr && peer->isFocused())
                return true;
    return false;
}

void MWindowFocus::raise (juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework only asks the window manager to raise a window: without one, nothing would, and the
    // window would take the keys from behind the shell's. Raising a mapped window is harmless with one.
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xMapRaised (display, (::Window) peer.getNativeHandle());
    }
   #else
    juce::ignoreUnused (peer);
   #endif
}

bool MWindowFocus::attempt()
{
    auto* w = window.getComponent();
    if (w == nullptr || ! w->isVisible())
        return true;

    auto* peer = w->getPeer();
    if (peer == nullptr)
        return true;
    // A held menu whose own submenu has the focus keeps it: only a focus gone to another process is taken back.
    // (Asked of the window system: the framework's own "in front" flag misses the focus of a window that was
    // closed while it had it.)
    if (peer->isFocused() || (hold && raised && focusIsInThisProcess()))
    {
        // Raised again once it is surely on the screen: a raise before the map may leave it below.
        if (! raisedWithFocus)
            raise (*peer);
        raised = raisedWithFocus = true;
        if (auto* target = keyTarget.getComponent(); target != nullptr && ! target->hasKeyboardFocus (false))
            target->grabKeyboardFocus();
        return true;
    }

    // Raises the window (through the window manager when there is one) and gives it the input focus once
    // it is mapped; the framework then counts this process as the one in front.
    const juce::ScopedValueSetter<bool> busy (inAttempt, true);
    w->toFront (true);
    raise (*peer);
    raised = true;
    return false;   // the next try hands the keys on
}

//==============================================================================
MWindowFocus::ForNewWindows::ForNewWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        seen.insert (desktop.getComponent (i));
    startTimer (retryMs);
    MXEventQueue::watchWhileWindowsShown();
}

MWindowFocus::ForNewWindows::~ForNewWindows() = default;

void MWindowFocus::ForNewWindows::timerCallback()
{
    auto& desktop = juce::Desktop::getInstance();
    std::set<juce::Component*> present;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        present.insert (c);
        if (c != nullptr && c->isVisible() && seen.insert (c).second)
            takeWhenShown (*c);
    }
    // A window that went is forgotten, so one that takes its place is new.
    for (auto it = seen.begin(); it != seen.end();)
        it = present.count (*it) != 0 ? std::next (it) : seen.erase (it);
}

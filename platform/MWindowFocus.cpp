#include "MWindowFocus.h"

void MWindowFocus::takeWhenShown (juce::Component& window, juce::Component* keyTarget)
{
    // Owns itself: it goes once the window has the focus, is hidden or deleted, or the time is up.
    (new MWindowFocus (window, keyTarget))->finishIfDone();
}

void MWindowFocus::takeForCurrentModal()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        if (modal->isOnDesktop())
            takeWhenShown (*modal);
}

MWindowFocus::MWindowFocus (juce::Component& w, juce::Component* target)
    : window (&w), keyTarget (target), startTime (juce::Time::getMillisecondCounter())
{
    w.addComponentListener (this);
    startTimer (retryMs);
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
    if (attempt() || juce::Time::getMillisecondCounter() - startTime > (juce::uint32) giveUpMs)
        delete this;
}

bool MWindowFocus::attempt()
{
    auto* w = window.getComponent();
    if (w == nullptr || ! w->isVisible())
        return true;

    auto* peer = w->getPeer();
    if (peer == nullptr)
        return true;
    if (peer->isFocused())
    {
        if (auto* target = keyTarget.getComponent(); target != nullptr && ! target->hasKeyboardFocus (false))
            target->grabKeyboardFocus();
        return true;
    }

    // Raises the window (through the window manager when there is one) and gives it the input focus once
    // it is mapped; the framework then counts this process as the one in front.
    const juce::ScopedValueSetter<bool> busy (inAttempt, true);
    w->toFront (true);
    return false;   // the next try hands the keys on
}

//==============================================================================
MWindowFocus::ForNewWindows::ForNewWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        seen.insert (desktop.getComponent (i));
    startTimer (retryMs);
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

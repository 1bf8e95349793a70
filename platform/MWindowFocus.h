// MWindowFocus: brings a window of this program in front and gives it the input focus once it is on the screen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <set>

/** Brings one of this program's desktop windows in front of the others and gives it the input focus as soon
    as the window system shows it.

    The engine and the bridge never own the window the user works in: the user clicks in the shell's window,
    which belongs to another process. So nothing gives their menus, boxes and windows the focus by itself, and
    the framework treats the process as in the background: its popup menus close themselves (they stay open
    only while a window of their own process is focused), and a box or window without the focus takes no
    keys. A window manager maps a new window some time after it is shown, and only a mapped window can take
    the focus, so the helper tries again on every "brought to front" notice (the map) and on a short timer,
    until the window has had the focus for settleMs, is hidden or deleted, or giveUpMs have passed; then it
    deletes itself.
    Message thread only. */
class MWindowFocus : private juce::ComponentListener, private juce::Timer
{
public:
    static constexpr int retryMs = 20;
    static constexpr int giveUpMs = 10000;
    static constexpr int settleMs = 1000;

    /** For a visible window on the desktop (a popup menu, box or window just shown); keyTarget, a component
        inside it, then takes the keys (a component can hold the keys only while its window has the focus). */
    static void takeWhenShown (juce::Component& window, juce::Component* keyTarget = nullptr);

    /** For a popup menu: takes the focus as takeWhenShown does and takes it back whenever it goes while the
        menu is shown (a window manager may still be giving the focus to the window the user clicked in). */
    static void holdWhileShown (juce::Component& menu);

    /** For the framework's current modal window (the box or menu a call has just opened), if there is one. */
    static void takeForCurrentModal();

    /** While one lives, every desktop window that appears gets the focus once: for what the framework opens
        inside a call that only returns when the user has answered (the file and folder choosers). */
    class ForNewWindows : private juce::Timer
    {
    public:
        ForNewWindows();
        ~ForNewWindows() override;

    private:
        void timerCallback() override;
        std::set<juce::Component*> seen;
    };

private:
    MWindowFocus (juce::Component& window, juce::Component* keyTarget, bool hold);
    ~MWindowFocus() override;

    /** One try; true when there is nothing more to do. */
    bool attempt();
    static void raise (juce::ComponentPeer& peer);
    static bool focusIsInThisProcess();
    void finishIfDone();

    void timerCallback() override                                 { finishIfDone(); }
    void componentBroughtToFront (juce::Component&) override      { finishIfDone(); }
    void componentVisibilityChanged (juce::Component&) override   { finishIfDone(); }
    void componentParentHierarchyChanged (juce::Component&) override   { finishIfDone(); }   // a new window
    void componentBeingDeleted (juce::Component&) override;

    juce::Component::SafePointer<juce::Component> window, keyTarget;
    juce::uint32 startTime;
    bool inAttempt = false;
    bool hold = false;
    bool raised = false;
    bool raisedWithFocus = false;
};

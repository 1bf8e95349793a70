// A key the server sent while the program waited for a reply to one of its own requests lands in Xlib's queue
// with no new bytes on the connection, so the message loop, which watches only the connection, never hears of
// it: the watch hands it on, and ends by itself once no window is shown.
#include "platform/MXEventQueue.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

// The framework's X display, and Xlib's own headers with it, whose macros (None ...) come after gtest's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's name of the event type, which the framework's headers take back for their own class.
constexpr int xKeyPress = 2;

namespace
{
    struct KeyWindow : juce::Component
    {
        int keys = 0;

        KeyWindow()
        {
            setBounds (40, 40, 200, 120);
            setWantsKeyboardFocus (true);
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
        }

        bool keyPressed (const juce::KeyPress&) override   { ++keys; return true; }
    };

    Display* frameworkDisplay()   { return juce::XWindowSystem::getInstance()->getDisplay(); }

    int queuedAlready()
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        return XEventsQueued (frameworkDisplay(), QueuedAlready);
    }

    /** Sends the window a key from a connection of the test's own, then makes one round trip on the framework's
        connection, as the framework's own pointer and focus queries do: the server writes the key before its
        reply, so Xlib has read it into its queue when the round trip returns, and nothing follows it. */
    void sendKeyAndRoundTrip (KeyWindow& w)
    {
        Display* other = XOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);
        const auto window = (Window) w.getPeer()->getNativeHandle();

        XEvent key {};
        key.xkey.type = xKeyPress;
        key.xkey.display = other;
        key.xkey.window = window;
        key.xkey.root = DefaultRootWindow (other);
        key.xkey.subwindow = 0;
        key.xkey.time = CurrentTime;
        key.xkey.x = key.xkey.y = 10;
        key.xkey.same_screen = True;
        key.xkey.keycode = XKeysymToKeycode (other, XK_a);
        ASSERT_NE (XSendEvent (other, window, True, KeyPressMask, &key), 0);
        XSync (other, False);
        XCloseDisplay (other);

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync (frameworkDisplay(), False);
    }

    /** A shown window whose own start-up traffic (map, expose, focus) has been dispatched. */
    void settle (KeyWindow& w)
    {
        ASSERT_TRUE (waitFor ([&] { return w.getPeer() != nullptr && w.isShowing(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        MXEventQueue::dispatchQueued();
    }
}

TEST (XEventQueue, HandsOnAKeyThatSitsInXlibsQueue)
{
    KeyWindow w;
    settle (w);
    ASSERT_EQ (w.keys, 0);

    sendKeyAndRoundTrip (w);
    ASSERT_GT (queuedAlready(), 0) << "the round trip left the key in Xlib's queue";

    EXPECT_TRUE (MXEventQueue::dispatchQueued());
    EXPECT_EQ (w.keys, 1) << "dispatched at once, with nothing new on the connection";
    EXPECT_EQ (queuedAlready(), 0);
    EXPECT_FALSE (MXEventQueue::dispatchQueued()) << "nothing left to hand on";
}

TEST (XEventQueue, TheWatchDeliversQueuedKeysWhileAWindowIsShownAndThenStops)
{
    auto w = std::make_unique<KeyWindow>();
    settle (*w);
    MXEventQueue::watchWhileWindowsShown();
    ASSERT_TRUE (MXEventQueue::isWatching());

    // Twice: the watch goes on after the first.
    for (int sent = 1; sent <= 2; ++sent)
    {
        sendKeyAndRoundTrip (*w);
        EXPECT_TRUE (waitFor ([&] { return w->keys == sent; })) << "key " << sent << " still waits in Xlib's queue";
    }

    w.reset();
    EXPECT_TRUE (waitFor ([] { return ! MXEventQueue::isWatching(); })) << "it stops once no window is shown";

    // And starts again for the next window.
    KeyWindow next;
    settle (next);
    MXEventQueue::watchWhileWindowsShown();
    sendKeyAndRoundTrip (next);
    EXPECT_TRUE (waitFor ([&] { return next.keys == 1; }));
}

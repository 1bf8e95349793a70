// MXEventQueue: hands the framework the window system's events that Xlib has already read but the message
// loop has not been told of.
#pragma once

/** The framework's message loop learns of X events only from new bytes on the X connection. Any request that
    waits for the server's reply outside the framework's own connection callback (the popup menu's pointer
    query, the desktop's mouse timer, the focus helper's checks) makes Xlib read whatever else the server sent
    meanwhile into its own queue, keys and clicks included. No new bytes follow, so those events wait in the
    queue, unseen, until the next event of any kind arrives: a menu "ignores" the keys and clicks the user sends
    it, for as long as nothing else happens on the screen. The slower the server answers (a busy machine), the
    more often a round trip catches an event in flight.

    The watch looks at Xlib's queue every tickMs while a window of this program is on the screen, and has the
    framework's connection callback dispatch what waits there. For programs that run the framework's own
    message loop (the engine, the bridge): a host's run loop is not ours to watch.

    Message thread only. */
class MXEventQueue
{
public:
    static constexpr int tickMs = 10;

    /** Dispatches the events waiting in Xlib's queue through the framework's connection callback; true when
        there were any. Without a display (nothing on the screen yet) it does nothing. */
    static bool dispatchQueued();

    /** Starts the process's watch unless it runs; it stops by itself once no window of this program is shown,
        so an idle program with nothing on the screen pays nothing. */
    static void watchWhileWindowsShown();

    /** Whether the watch runs. */
    static bool isWatching();
};

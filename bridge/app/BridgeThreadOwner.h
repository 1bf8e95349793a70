// BridgeThreadOwner: what the bridge program's pipe threads ask of its application object.
#pragma once

#include <functional>

struct BridgeThreadOwner
{
    virtual ~BridgeThreadOwner() = default;
    /** The pipes are open: start serving commands. */
    virtual void startCommandThread() = 0;
    /** The plug-in is loaded and announced: start watching for pings. */
    virtual void startWatchdog() = 0;
    /** Ends the program (any thread). */
    virtual void requestQuit() = 0;
    /** Ends the program once the messages shown so far have been closed (any thread). */
    virtual void requestQuitAfterMessages() = 0;
    /** Moves the window, if there is one, to the remembered position (any thread; done on the message
        thread). */
    virtual void moveWindow() = 0;
    /** Runs f on the message thread (any thread); dropped once the program ends. */
    virtual void onMessageThread (std::function<void()> f) = 0;
};

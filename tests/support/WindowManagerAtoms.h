// The atoms a desktop's window manager creates, which the framework only looks up.
#pragma once

#include <X11/Xlib.h>
#include <initializer_list>

/** On a bare X server atoms such as "WM_STATE" do not exist, and the framework, which only looks them up,
    then sends atom 0 and dies of BadAtom. They stay while the connection that created them (or any other
    client) stays open. */
inline void createWindowManagerAtoms (Display* display)
{
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                              "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
                              "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
        XInternAtom (display, name, False);
}

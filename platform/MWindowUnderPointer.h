// MWindowUnderPointer: where on the screen the desktop window under the mouse pointer is, whoever owns it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** The bounds on the screen, in the framework's logical pixels and with the window manager's frame, of the
    desktop window the mouse pointer is over. The engine draws its editor into a window that is never shown:
    the user sees it in the shell's window, another process's, of which the framework knows nothing. Asked
    while the user clicks in that window, the window system says where it is.

    Message thread only. None without a display, or with the pointer over the bare desktop. */
class MWindowUnderPointer
{
public:
    static std::optional<juce::Rectangle<int>> find();
};

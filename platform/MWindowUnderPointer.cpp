// The framework's X display and its Xlib entry points: the window is another process's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "MWindowUnderPointer.h"
#include "MUserMessages.h"
#include "MXEventQueue.h"

std::optional<juce::Rectangle<int>> MWindowUnderPointer::find()
{
   #if JUCE_LINUX || JUCE_BSD
    if (! MUserMessages::canShowWindows())
        return std::nullopt;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return std::nullopt;

    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0, left = 0, top = 0;
    unsigned int mask = 0, width = 0, height = 0, border = 0, depth = 0;
    bool found = false;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        // The root's child under the pointer is the top-level window, with its frame where a window manager
        // puts one; its position is relative to the root, i.e. the screen.
        found = x->xQueryPointer (display, x->xDefaultRootWindow (display), &root, &child, &rootX, &rootY,
                                  &windowX, &windowY, &mask) != 0
                && child != 0
                && x->xGetGeometry (display, child, &root, &left, &top, &width, &height, &border, &depth) != 0;
    }
    // Round trips: whatever Xlib read meanwhile waits in its queue for the message loop.
    MXEventQueue::watchWhileWindowsShown();

    if (! found || width == 0 || height == 0)
        return std::nullopt;
    const juce::Rectangle<int> physical (left, top, (int) (width + 2 * border), (int) (height + 2 * border));
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical);
   #else
    return std::nullopt;
   #endif
}

// The test display (a bare Xvfb) runs no window manager, so atoms such as "WM_STATE" do not exist yet, and
// the framework, which only looks them up, then sends atom 0 and dies of BadAtom. Creating them before the
// framework opens its display (kept while a client stays connected) gives it the server a desktop would.
#include "WindowManagerAtoms.h"

namespace
{
    struct CreateWindowManagerAtoms
    {
        CreateWindowManagerAtoms()
        {
            if (Display* display = XOpenDisplay (nullptr))
                createWindowManagerAtoms (display);
            // Kept open: a server without -noreset drops its atoms when its last client leaves.
        }
    } createWindowManagerAtoms;
}

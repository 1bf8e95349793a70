// The engine's menus on a desktop as a user has one: the shell's editor in a window of this program, on a
// display of the test's own with and without a window manager, driving the real engine on the installed
// default data folder. The pointer and the keys go through the X server's test extension into the shell's
// window, as a user's do; the menu the engine opens is looked for on the display, must still be there and
// painted 1.5 s after it appeared, and must answer the keyboard and the mouse.
#include "RealEngineShell.h"
#include "shell/TandemCoreAudioProcessorEditor.h"
#include "tests/support/TestDesktop.h"

#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>
// Last: Xlib's macros (None, Bool, Status...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
    constexpr int linkTimeOutMs = 60000;
    constexpr int menuTimeOutMs = 60000;
    constexpr int stillOpenMs = 1500;
    constexpr int clickAgainMs = 8000;   // no menu yet: the engine's editor was still settling

    // Points of the default skin, in the engine editor's coordinates.
    const juce::Point<int> presetName { 600, 28 }, logo { 97, 28 }, firstWavebank { 82, 77 }, filterMode { 420, 236 };
    // Zone 1's "F.Mode": eight choices, item k sets k / 8.
    constexpr int filterModeParameter = 36;
    constexpr int filterModeChoices = 8;

    int ignoreErrors (Display*, XErrorEvent*)   { return 0; }

    /** The test's hands and eyes on the display. */
    struct Hands
    {
        explicit Hands (Display* d) : display (d), previousHandler (XSetErrorHandler (ignoreErrors)) {}
        ~Hands()   { XSetErrorHandler (previousHandler); }

        Window root() const   { return DefaultRootWindow (display); }

        long pidOf (Window w) const
        {
            const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            long pid = 0;
            if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                    &data) == Success && data != nullptr)
            {
                if (count == 1)
                    pid = *reinterpret_cast<long*> (data);
                XFree (data);
            }
            return pid;
        }

        bool isShown (Window w, XWindowAttributes& a) const
        {
            return XGetWindowAttributes (display, w, &a) != 0 && a.map_state == IsViewable;
        }

        /** The largest popup (a window no window manager handles) of another process that is on the screen. */
        Window findEngineMenu() const
        {
            XSync (display, False);
            Window rootBack = 0, parent = 0, *children = nullptr, best = 0;
            unsigned int count = 0;
            int bestArea = 0;
            if (XQueryTree (display, root(), &rootBack, &parent, &children, &count) == 0)
                return 0;
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes a;
                const long pid = pidOf (children[i]);
                if (isShown (children[i], a) && a.override_redirect && pid != 0 && pid != (long) getpid()
                    && a.width >= 30 && a.height >= 30 && a.width * a.height > bestArea)
                {
                    best = children[i];
                    bestArea = a.width * a.height;
                }
            }
            if (children != nullptr)
                XFree (children);
            return best;
        }

        bool isShown (Window w) const
        {
            XWindowAttributes a;
            XSync (display, False);
            return w != 0 && isShown (w, a);
        }

        /** Painted: the menu's background colour covers much of it and something else (the items' text) is
            drawn on it. An unpainted window shows whatever lay beneath. */
        bool isPainted (Window w, juce::Colour background) const
        {
            XWindowAttributes a;
            if (! isShown (w, a))
                return false;
            XImage* image = XGetImage (display, w, 0, 0, (unsigned) a.width, (unsigned) a.height, AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;
            int matching = 0, drawn = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    const int dr = std::abs ((int) ((p >> 16) & 0xff) - background.getRed());
                    const int dg = std::abs ((int) ((p >> 8) & 0xff) - background.getGreen());
                    const int db = std::abs ((int) (p & 0xff) - background.getBlue());
                    if (dr + dg + db <= 12)
                        ++matching;
                    else if (dr + dg + db >= 90)
                        ++drawn;
                }
            XDestroyImage (image);
            const int total = a.width * a.height;
            return matching * 10 >= total * 3 && drawn * 200 >= total;
        }

        juce::Rectangle<int> boundsOf (Window w) const
        {
            XWindowAttributes a;
            int x = 0, y = 0;
            Window child = 0;
            if (! isShown (w, a) || ! XTranslateCoordinates (display, w, root(), 0, 0, &x, &y, &child))
                return {};
            return { x, y, a.width, a.height };
        }

        /** The child of the root window that holds w (a window manager's frame, or w itself). */
        Window topLevelOf (Window w) const
        {
            for (;;)
            {
                Window rootBack = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;
                if (XQueryTree (display, w, &rootBack, &parent, &children, &count) == 0)
                    return 0;
                if (children != nullptr)
                    XFree (children);
                if (parent == rootBack || parent == 0)
                    return w;
                w = parent;
            }
        }

        /** Whether a is stacked above b on the screen. */
        bool isAbove (Window a, Window b) const
        {
            const auto topA = topLevelOf (a), topB = topLevelOf (b);
            Window rootBack = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            int indexA = -1, indexB = -1;
            if (XQueryTree (display, root(), &rootBack, &parent, &children, &count) == 0)
                return false;
            for (unsigned int i = 0; i < count; ++i)   // bottom first
            {
                if (children[i] == topA) indexA = (int) i;
                if (children[i] == topB) indexB = (int) i;
            }
            if (children != nullptr)
                XFree (children);
            return indexA >= 0 && indexB >= 0 && indexA > indexB;
        }

        /** The title of the window that has the input focus when another process owns it, else empty. */
        juce::String focusedWindowOfAnotherProcess (Window* focused = nullptr) const
        {
            const Window w = focusedWindow();
            if (w == None)
                return {};
            const long pid = pidOf (w);
            if (pid == 0 || pid == (long) getpid())
                return {};
            // The framework names its windows in UTF-8.
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            juce::String title;
            if (XGetWindowProperty (display, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                                    &after, &data) == Success && data != nullptr)
            {
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
                XFree (data);
            }
            if (focused != nullptr)
                *focused = w;
            return title.isEmpty() ? juce::String ("?") : title;
        }

        void type (const char* text)
        {
            for (const char* c = text; *c != 0; ++c)
                press ((KeySym) (unsigned char) *c);
        }

        void moveTo (juce::Point<int> p)
        {
            XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
            XSync (display, False);
        }

        void click (juce::Point<int> p)
        {
            moveTo (p);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
        }

        /** The shown children of the root, bottom first, with their owners, for failure messages. */
        juce::String stackingOrder() const
        {
            Window rootBack = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            juce::String order;
            if (XQueryTree (display, root(), &rootBack, &parent, &children, &count) == 0)
                return order;
            for (unsigned int i = 0; i < count; ++i)
                if (isShown (children[i]))
                    order << (order.isEmpty() ? "" : ", ") << (juce::int64) children[i] << " pid " << pidOf (children[i]);
            if (children != nullptr)
                XFree (children);
            return order;
        }

        /** The window with the input focus (the framework gives it to a small child of its window). */
        Window focusedWindow() const
        {
            Window w = 0;
            int revert = 0;
            XGetInputFocus (display, &w, &revert);
            return w == PointerRoot ? 0 : w;
        }

        /** The top-level window under the pointer, for failure messages. */
        unsigned long windowUnderPointer() const
        {
            Window rootBack = 0, child = 0;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned int mask = 0;
            XQueryPointer (display, root(), &rootBack, &child, &rx, &ry, &wx, &wy, &mask);
            return (unsigned long) child;
        }

        void press (KeySym key)
        {
            const auto code = XKeysymToKeycode (display, key);
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
            XSync (display, False);
        }

        Display* display;
        XErrorHandler previousHandler;
    };

    class ShellDesktopMenus : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            if (! TestDesktop::canRun())
                GTEST_SKIP() << "needs Xvfb and openbox";
            desktop = TestDesktop::get();
            ASSERT_NE (desktop, nullptr) << "the test's own X server did not start";
            ASSERT_TRUE (desktop->setWindowManager (GetParam()));
            // The framework must be on this display, not on one it had opened before.
            const auto* shown = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            ASSERT_NE (shown, nullptr);
            ASSERT_EQ (shown->totalArea, juce::Rectangle<int> (TestDesktop::width, TestDesktop::height));
        }

        TestDesktop* desktop = nullptr;
    };
}

TEST_P (ShellDesktopMenus, StayOpenInFrontAndAnswerKeysAndClicks)
{
    Hands screen (desktop->display());
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE (XTestQueryExtension (screen.display, &event, &error, &major, &minor));

    RealEngineShell rig;
    auto& shell = *rig.shell;
    auto waitFor = [&] (const std::function<bool()>& condition, int timeOutMs) { return rig.waitFor (condition, timeOutMs); };
    ASSERT_TRUE (waitFor ([&] { return shell.isEngineReady(); }, linkTimeOutMs));

    shell.getSettings()->setValue (TandemCoreAudioProcessorEditor::zoomKey, 1.0);
    std::unique_ptr<TandemCoreAudioProcessorEditor> editor (
        dynamic_cast<TandemCoreAudioProcessorEditor*> (shell.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // The host's window: a normal top-level window that a window manager frames and places.
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);

    ASSERT_TRUE (waitFor ([&] { return editor->getEngineImage().getWidth() >= 1220; }, linkTimeOutMs))
        << "engine image " << editor->getEngineImage().getWidth() << " x " << editor->getEngineImage().getHeight()
        << ", status \"" << shell.getStatusText() << "\"";
    const int frame = (editor->getEngineImage().getWidth() - 1220) / 2;
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto shellWindow = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    ASSERT_TRUE (waitFor ([&] { return screen.isShown (shellWindow)
                                    && editor->getWidth() == editor->getEngineImage().getWidth(); }, linkTimeOutMs));

    const auto menuBackground = juce::LookAndFeel_V4().findColour (juce::PopupMenu::backgroundColourId);
    auto onScreen = [&] (juce::Point<int> inEditor) {
        return screen.boundsOf (shellWindow).getPosition() + inEditor + juce::Point<int> (frame, frame);
    };

    // Clicks the point in the shell's window until the engine's menu appears; that menu must stay open and
    // painted. Returns it (0 when the check failed).
    auto openMenu = [&] (const char* what, juce::Point<int> at) -> Window {
        Window menu = 0;
        juce::int64 lastClick = 0;
        const bool appeared = waitFor ([&] {
            menu = screen.findEngineMenu();
            if (menu == 0 && juce::Time::currentTimeMillis() - lastClick > clickAgainMs)
            {
                screen.click (onScreen (at));
                lastClick = juce::Time::currentTimeMillis();
            }
            return menu != 0;
        }, menuTimeOutMs);
        EXPECT_TRUE (appeared) << what << ": no menu appeared";
        if (! appeared)
            return 0;

        waitFor ([] { return false; }, stillOpenMs);
        EXPECT_TRUE (screen.isShown (menu)) << what << ": the menu closed by itself";
        EXPECT_TRUE (screen.isPainted (menu, menuBackground)) << what << ": the menu is not painted";
        EXPECT_TRUE (screen.isAbove (menu, shellWindow)) << what << ": the menu is behind the shell's window";
        // The keys a test sends next go where the focus is: the menu must hold it by then.
        // (Or its submenu, opened by the pointer resting on the first item.)
        EXPECT_TRUE (waitFor ([&] { return screen.pidOf (screen.topLevelOf (screen.focusedWindow())) == screen.pidOf (menu); },
                              menuTimeOutMs))
            << what << ": the menu " << menu << " does not have the keys (focus on " << screen.focusedWindow()
            << " in " << screen.topLevelOf (screen.focusedWindow()) << " of pid "
            << screen.pidOf (screen.topLevelOf (screen.focusedWindow())) << ", the engine's menu now "
            << screen.findEngineMenu() << ")";
        return screen.isShown (menu) ? menu : 0;
    };
    // Waits until a window of the engine titled so has the input focus, and checks that it is in front.
    auto waitForFocusedWindow = [&] (const juce::String& title) {
        // Asked again each time: the framework may replace a window just shown by a new one of the same title.
        Window focused = 0;
        const bool found = waitFor ([&] { return screen.focusedWindowOfAnotherProcess (&focused) == title; }, menuTimeOutMs);
        EXPECT_TRUE (found) << title << ": focus is on \"" << screen.focusedWindowOfAnotherProcess() << "\"";
        EXPECT_TRUE (found && waitFor ([&] { return screen.focusedWindowOfAnotherProcess (&focused) == title
                                                   && screen.isAbove (focused, shellWindow); }, menuTimeOutMs))
            << title << ": behind the shell's window " << shellWindow << " (focus on " << focused << "; bottom first: "
            << screen.stackingOrder() << ")";
        return found;
    };
    auto waitClosed = [&] (Window menu) { return waitFor ([&] { return ! screen.isShown (menu); }, menuTimeOutMs); };

    // Picks a menu's item with the keys: its last one, then forwards from the first. The menu opens at the
    // pointer, which may rest on the first item and so open its submenu: Left closes that first.
    auto pickFromTheEnd = [&] (int forwards) {
        screen.press (XK_Left);
        screen.press (XK_Up);
        for (int i = 0; i < forwards; ++i)
            screen.press (XK_Down);
        screen.press (XK_Return);
    };
    // Opens the menu and picks so, until what the pick does is seen (done). On a heavily loaded machine a menu
    // now and then stays open with the focus after the keys, or closes without the pick: then it is opened anew
    // (closed with Escape first) and the keys are sent again, as a user would. True once done.
    auto pickWithKeys = [&] (const char* what, juce::Point<int> at, int forwards, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto menu = openMenu (what, at);
            if (menu == 0)
                return false;
            pickFromTheEnd (forwards);
            if (waitFor ([&] { return ! screen.isShown (menu); }, menuTimeOutMs / 4))
            {
                if (waitFor (done, linkTimeOutMs / 4))
                    return true;
                std::cout << what << ": the menu closed without the pick; opened again" << std::endl;
                continue;
            }
            std::cout << what << ": the menu took no pick from the keys; opened again" << std::endl;
            for (int escapes = 0; escapes < 3 && screen.isShown (menu); ++escapes)
            {
                screen.press (XK_Escape);   // a submenu first, then the menu
                waitFor ([&] { return ! screen.isShown (menu); }, menuTimeOutMs / 4);
            }
        }
        return false;
    };
    auto focusedIs = [&screen] (const char* title) { return [&screen, title] { return screen.focusedWindowOfAnotherProcess() == title; }; };

    // The Programs menu, answered with the keyboard: its last item, the last program.
    ASSERT_EQ (shell.getCurrentProgram(), 0);
    EXPECT_TRUE (pickWithKeys ("Programs", presetName, 0, [&] { return shell.getCurrentProgram() == 127; }))
        << "Programs: the keys did not pick the last program; program " << shell.getCurrentProgram();

    // The program's rename box, from the same menu: in front, with the focus, it takes the typed name.
    // Keys typed as the box's window takes the focus can reach the box before its field holds the keys: a user
    // who sees the name unchanged types it again, and so does the test.
    bool renamed = false;
    for (int attempt = 0; attempt < 3 && ! renamed; ++attempt)
        if (pickWithKeys ("Programs again", presetName, 2, focusedIs ("Rename Program Name")))     // "Banks", "Rename Program"
        {
            if (! waitForFocusedWindow ("Rename Program Name"))
                break;
            screen.press (XK_End);
            screen.type ("zed");
            screen.press (XK_Return);
            renamed = waitFor ([&] { return shell.getProgramName (127).endsWith ("zed"); }, linkTimeOutMs / 4);
            // The box is gone before the menu is opened again.
            waitFor ([&] { return screen.focusedWindowOfAnotherProcess() != "Rename Program Name"; }, menuTimeOutMs);
        }
    EXPECT_TRUE (renamed) << shell.getProgramName (127);

    // The Options menu (logo) and a wavebank slot's menu, after another of the engine's windows had the focus
    // and went: each stays, and Escape closes it.
    for (auto [what, at] : { std::pair { "Options", logo }, std::pair { "Wavebank", firstWavebank } })
        if (auto menu = openMenu (what, at))
        {
            screen.press (XK_Escape);
            EXPECT_TRUE (waitClosed (menu)) << what;
        }

    // A choice knob's menu, answered with the mouse: the second of its eight equal rows.
    auto* parameter = shell.getParameters()[filterModeParameter];
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getValue(), 0.0f);
    if (auto menu = openMenu ("FILTER", filterMode))
    {
        const auto bounds = screen.boundsOf (menu);
        const int border = juce::LookAndFeel_V4().getPopupMenuBorderSize();
        const float row = (float) (bounds.getHeight() - 2 * border) / (float) filterModeChoices;
        const auto item = juce::Point<int> (bounds.getCentreX(), bounds.getY() + border + (int) (row * 1.5f));
        // A click the menu did not take (the pointer's move and the press can reach a busy engine at once) is
        // made again, as a user would; what was under the pointer is told when none is taken.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && ! closed; ++attempt)
        {
            screen.moveTo (item);
            waitFor ([] { return false; }, 500);   // the menu sees the pointer over the item
            screen.click (item);
            closed = waitFor ([&] { return ! screen.isShown (menu); }, menuTimeOutMs / 4);
        }
        EXPECT_TRUE (closed) << "menu at " << bounds.toString() << ", clicked at " << item.toString()
                             << ", under the pointer " << screen.windowUnderPointer() << " (menu " << menu << ")";
        EXPECT_TRUE (waitFor ([&] { return std::abs (parameter->getValue() - 2.0f / filterModeChoices) < 1.0e-4f; },
                              linkTimeOutMs)) << parameter->getValue();
    }

    // The plug-in list window from the Options menu's first item: in front, with the focus. It covers the
    // shell's window, so it comes last.
    if (pickWithKeys ("Options again", logo, 1, focusedIs ("List Of Plugins")))     // "Plugins Manager"
        waitForFocusedWindow ("List Of Plugins");
    else
        ADD_FAILURE() << "Options again: the keys picked nothing";

    editor.reset();
}

INSTANTIATE_TEST_SUITE_P (Desktop, ShellDesktopMenus, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) {
                              return info.param ? std::string ("WithWindowManager") : std::string ("WithoutWindowManager");
                          });

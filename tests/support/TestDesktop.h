// TestDesktop: an X server of the test program's own (Xvfb), with or without a window manager (openbox).
#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

/** A display of its own for a test program that needs a desktop as a user has one: an Xvfb started on a free
    display number, which DISPLAY then names (so it must exist before the framework first opens its display;
    the programs the test starts inherit it), and optionally the openbox window manager on it. One per
    process; kept until the program ends. It creates the atoms a window manager would
    (WindowManagerAtoms.h), for the times it runs without one. */
struct _XDisplay;   // Xlib's Display, whose header's macros the tests include last

class TestDesktop
{
public:
    static constexpr int width = 1440, height = 1000;

    /** Whether Xvfb and openbox are installed. */
    static bool canRun();

    /** The process's desktop, started on first use; nullptr when it could not start. */
    static TestDesktop* get();

    /** Starts or stops the window manager; true when the desktop is then in that state. */
    bool setWindowManager (bool running);
    bool hasWindowManager() const noexcept   { return wmPid > 0; }

    /** The test's own connection to the display. */
    _XDisplay* display() const noexcept   { return connection; }

    ~TestDesktop();

private:
    TestDesktop() = default;
    bool start();

    pid_t xvfbPid = -1, wmPid = -1;
    _XDisplay* connection = nullptr;
    juce::String name;
};

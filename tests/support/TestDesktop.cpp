/*
 * Runs a private X server and, on request, a window manager as child processes of the test
 * program. The first get() calls start(), which launches Xvfb, reads back the display number it
 * chose, points DISPLAY at it and opens the connection that later calls share. setWindowManager()
 * starts or stops openbox, using a root window property to learn when it is up. The destructor
 * works in reverse: window manager, connection, then server.
 */
#include "TestDesktop.h"
#include "WindowManagerAtoms.h"


#include <X11/Xatom.h>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int startTimeOutMs = 60000;

    juce::File findProgram (const juce::String& name)
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            // A relative or empty PATH entry becomes an empty File, which fails the check below.
            const auto f = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (name) : juce::File();
            if (f.existsAsFile() && access (f.getFullPathName().toRawUTF8(), X_OK) == 0)
                return f;
        }
        return {};
    }

    /** Starts a program that ends with this process; keepFd stays open in it. */
    pid_t spawn (const juce::File& program, std::initializer_list<const char*> args, int keepFd = -1)
    {
        // Built before the fork, so the child only has to make system calls; path must outlive the
        // pointer argv holds into it.
        const auto path = program.getFullPathName();
        std::vector<const char*> argv { path.toRawUTF8() };
        argv.insert (argv.end(), args.begin(), args.end());
        argv.push_back (nullptr);

        const pid_t pid = fork();
        if (pid == 0)
        {
            // The setting survives execv, so the kernel ends the program even when this process
            // dies without running destructors.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            // Standard streams stay open; other inherited descriptors below 1024 are closed, so
            // the child cannot hold the test's pipes or files open.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    close (fd);
            execv (argv[0], const_cast<char* const*> (argv.data()));
            // Reached only when execv fails; _exit skips the exit handlers and stream buffers
            // copied from the parent.
            _exit (127);
        }
        return pid;
    }

    void stop (pid_t& pid)
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        // Blocks until the child has ended and reaps it, so no zombie remains.
        waitpid (pid, nullptr, 0);
        // Makes a repeated stop() do nothing and hasWindowManager() return false.
        pid = -1;
    }

    bool waitUntil (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeOutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    /** The window a window manager names as its own on the root window, or 0. */
    Window windowManagerCheck (Display* d)
    {
        // True means look up only: None says that no client has created this atom yet.
        const Atom check = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return 0;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window w = 0;
        if (XGetWindowProperty (d, DefaultRootWindow (d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                &after, &data) == Success && data != nullptr)
        {
            // Xlib hands back format 32 items as longs, the size of a Window, so the cast reads
            // one whole id.
            if (count == 1 && format == 32)
                w = *reinterpret_cast<Window*> (data);
            XFree (data);
        }
        return w;
    }
}

bool TestDesktop::canRun()
{
    return findProgram ("Xvfb").existsAsFile() && findProgram ("openbox").existsAsFile();
}

TestDesktop* TestDesktop::get()
{
    static std::unique_ptr<TestDesktop> desktop;
    static bool tried = false;
    if (! tried)
    {
        // Set before the attempt, so a failed start is not repeated and later calls get nullptr at
        // once.
        tried = true;
        desktop.reset (new TestDesktop());
        if (! desktop->start())
            desktop.reset();
    }
    return desktop.get();
}

bool TestDesktop::start()
{
    // Xvfb picks a free display number itself and writes it to the descriptor.
    int fds[2];
    if (pipe (fds) != 0)
        return false;
    const auto size = juce::String (width) + "x" + juce::String (height) + "x24";
    const auto fdText = juce::String (fds[1]);
    xvfbPid = spawn (findProgram ("Xvfb"), { "-displayfd", fdText.toRawUTF8(), "-screen", "0", size.toRawUTF8(),
                                             "-nolisten", "tcp", "-noreset" }, fds[1]);
    // With the parent's write end closed, read() sees end of file if Xvfb exits early, instead of
    // waiting out the poll.
    close (fds[1]);

    juce::String number;
    pollfd p { fds[0], POLLIN, 0 };
    // Collects one byte at a time up to the newline: "99\n" becomes the display name ":99".
    while (! number.endsWithChar ('\n') && poll (&p, 1, startTimeOutMs) > 0)
    {
        char c = 0;
        if (read (fds[0], &c, 1) != 1)
            break;
        number += juce::String::charToString (c);
    }
    close (fds[0]);
    if (xvfbPid <= 0 || number.trim().isEmpty())
        return false;

    name = ":" + number.trim();
    setenv ("DISPLAY", name.toRawUTF8(), 1);
    connection = XOpenDisplay (name.toRawUTF8());
    if (connection == nullptr)
        return false;

    // What a bare server lacks and the framework expects; kept while this connection stays open.
    createWindowManagerAtoms (connection);
    XSync (connection, False);
    return true;
}

bool TestDesktop::setWindowManager (bool running)
{
    if (running == hasWindowManager())
        return true;

    if (! running)
    {
        stop (wmPid);
        // Its check stays behind on the root; the next start must not take it for its own.
        if (const Atom check = XInternAtom (connection, "_NET_SUPPORTING_WM_CHECK", True); check != None)
            XDeleteProperty (connection, DefaultRootWindow (connection), check);
        // Returns once the server has handled the deletion, before another openbox can set the
        // property.
        XSync (connection, False);
        return true;
    }

    wmPid = spawn (findProgram ("openbox"), { "--sm-disable" });
    // Running once it names its check window on the root.
    return wmPid > 0 && waitUntil ([this] { return windowManagerCheck (connection) != 0; });
}

TestDesktop::~TestDesktop()
{
    stop (wmPid);
    if (connection != nullptr)
        XCloseDisplay (connection);
    stop (xvfbPid);
}

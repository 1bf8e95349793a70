#pragma once

#include <juce_core/juce_core.h>

/** A child process started with an argument vector (never through a shell).

    Its standard input, output and error are /dev/null and it inherits no other descriptor, so a child
    that prints a lot never blocks and never holds the parent's pipes or files open.
*/
class MChildProcess
{
public:
    MChildProcess();
    ~MChildProcess();   // does not kill a child that is still running

    /** Starts the program (arguments[0], a path to an executable file) with the given arguments.
        Fails when the file is missing or not executable, or when a child is still running. */
    bool start (const juce::StringArray& arguments);

    bool isRunning();

    /** Waits up to timeOutMs (< 0: forever). True when the child has ended. */
    bool waitForProcessToFinish (int timeOutMs);

    /** Exit code of an ended child; a child ended by a signal gives 128 + the signal number; -1 while it
        runs or when none was started. */
    int getExitCode();

    /** Sends SIGKILL and reaps the child. True when no child runs afterwards. */
    bool kill();

    /** A descriptor that becomes readable (poll) when the last child started has ended, or -1 (none started,
        or no pidfd on this kernel). Owned here; valid until the next start or destruction. */
    int getProcessFd() const noexcept;

    /** The process id of the last child started, 0 when none was. */
    int getPid() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MChildProcess)
};

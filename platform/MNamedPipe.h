#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

class MChildProcess;

/** A two-way named pipe between two processes of one user, over a pair of FIFOs.

    A pipe named N is the FIFO "N_in" (the creator reads it) and "N_out" (the creator writes it) in the
    pipe directory (see getPipeDirectory). The creator removes both FIFOs when it closes.

    Unlike juce::NamedPipe, a read or write that times out part-way reports the bytes it did move, so a
    caller that loops loses nothing; descriptors are close-on-exec; the FIFOs are private to the user.
*/
class MNamedPipe
{
public:
    MNamedPipe();
    ~MNamedPipe();

    /** Creates both FIFOs anew (mode 0600); a stale FIFO of this user under the name is replaced. Fails when
        the directory is unusable, the name holds a '/' or is "." or "..", or the name is taken by anything
        else. */
    bool createNewPipe (const juce::String& name);

    /** Opens a pipe that another process created. Fails when its FIFOs do not exist or are not FIFOs of
        this user. */
    bool openExisting (const juce::String& name);

    bool isOpen() const;

    /** Closes the pipe; the creator also removes its FIFOs. Wakes up a read or write in progress. */
    void close();

    /** Reads maxBytes, waiting up to timeOutMs for them. Returns the bytes read (fewer when the time ran
        out part-way, 0 when nothing arrived), or -1 when the pipe is closed, the peer has gone or another
        hard error happened. Bytes the peer sent before going are still returned first. timeOutMs < 0 waits
        forever. Before the peer has connected, a read simply times out. */
    int read (void* dest, int maxBytes, int timeOutMs);

    /** Like read, but returns as soon as at least one byte has arrived, with whatever has arrived (up to
        maxBytes) in one read: a caller that buffers gets a whole message in one call. */
    int readSome (void* dest, int maxBytes, int timeOutMs);

    /** Writes numBytes, waiting up to timeOutMs. Returns the bytes written (0 when nothing could be written
        within timeOutMs, e.g. the peer has not opened its end or the pipe stays full; fewer than numBytes
        when the time ran out part-way), or -1 when the pipe is closed, the peer has gone or another hard
        error happened (a pipe that keeps its write end readable sees the peer gone in its next wait
        instead). Never raises SIGPIPE. */
    int write (const void* source, int numBytes, int timeOutMs);

    juce::String getName() const;

    /** Watches a child process in every wait: once it has ended, a read returns what it sent and then -1,
        and a write fails, without waiting out the time-out. The process object must outlive the pipe's
        operations (nullptr stops watching). */
    void setPeerProcess (MChildProcess*);

    /** Once the peer has connected, keeps a read descriptor of our own on the FIFO we write, so no write of
        this pipe can raise SIGPIPE and writes need no signal mask. A peer that goes then shows in the next
        wait (its pidfd, or all its writers gone) rather than as a failed write; nothing is ever read from
        that descriptor, and it goes with close(). Set before the first write; kept across close(). */
    void keepWriteEndReadable (bool shouldKeep);

    /** For a reader in a process of our own whose stop always goes through close(): a read without a
        time-out (timeOutMs < 0) then blocks in read() itself, one system call per arrival instead of poll()
        and read(), which is what the engine's audio thread waits with between blocks. close() wakes it with
        a byte of its own into the FIFO, never handed out. Until the peer has connected, and once it has
        gone, such a read falls back to the ordinary wait. Not for a pipe that watches a peer process. */
    void setBlockingWaits (bool shouldBlock);

    /** For a process of our own (not a host's): ignores SIGPIPE once, so writes need no signal mask. */
    static void ignoreSigpipeInThisProcess();

    /** Holds SIGPIPE back in this thread for the scope's lifetime: a vanished reader shows as EPIPE instead
        of ending the process, and the process-wide disposition (a host's business) is left alone. Every
        write that could meet EPIPE takes one; a caller's hold around a whole exchange makes the writes' own
        holds free (only the outermost one changes the mask). A SIGPIPE that the writes raised is taken off the thread before the
        mask is restored. */
    class SigpipeHold
    {
    public:
        SigpipeHold();
        ~SigpipeHold();

        /** A write inside the hold met EPIPE. */
        static void noteEpipe() noexcept;

    private:
        bool outermost = false, wasPending = false;
        sigset_t pipeSet, oldMask;
        JUCE_DECLARE_NON_COPYABLE (SigpipeHold)
    };

    /** $MIRVO_PIPE_DIR, else $XDG_RUNTIME_DIR/mirvo, else /tmp/mirvo-<uid>; created with mode 0700.
        Returns an empty File when the directory cannot be made, is not owned by this user, or is open to
        group or others. */
    static juce::File getPipeDirectory();
    /** The path getPipeDirectory checks, whether usable or not (for messages). */
    static juce::String getPipeDirectoryPath();

    /** A name a pipe may have: not empty, "." or "..", no '/', under 200 bytes, so its files stay in the
        pipe directory. */
    static bool isValidName (const juce::String& name);

private:
    int receive (void* dest, int maxBytes, int timeOutMs, bool whole);

    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MNamedPipe)
};

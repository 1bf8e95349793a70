#pragma once

#include <juce_core/juce_core.h>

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

    /** Writes numBytes, waiting up to timeOutMs. Returns the bytes written (0 when nothing could be written
        within timeOutMs, e.g. the peer has not opened its end or the pipe stays full; fewer than numBytes
        when the time ran out part-way), or -1 when the pipe is closed, the peer has gone or another hard
        error happened. Never raises SIGPIPE. */
    int write (const void* source, int numBytes, int timeOutMs);

    juce::String getName() const;

    /** $MIRVO_PIPE_DIR, else $XDG_RUNTIME_DIR/mirvo, else /tmp/mirvo-<uid>; created with mode 0700.
        Returns an empty File when the directory cannot be made, is not owned by this user, or is open to
        group or others. */
    static juce::File getPipeDirectory();
    /** The path getPipeDirectory checks, whether usable or not (for messages). */
    static juce::String getPipeDirectoryPath();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MNamedPipe)
};

#pragma once

#include "MNamedPipe.h"
#include "MSharedPipe.h"

#include <atomic>

/** The pipe of one link channel: a FIFO pair (MNamedPipe) or shared memory (MSharedPipe), with the face
    both have. Which one is chosen before the pipe is created or opened, by the link's own definition of its
    pipes, so both ends of a link always agree; a FIFO pair unless told otherwise. */
class MLinkPipe
{
public:
    /** While closed: the shared-memory kind, or the FIFO pair. */
    void useSharedMemory (bool shouldUse);
    bool usesSharedMemory() const noexcept   { return shared.load (std::memory_order_relaxed); }

    bool createNewPipe (const juce::String& name);
    bool openExisting (const juce::String& name);
    bool isOpen() const;
    void close();

    int read (void* dest, int maxBytes, int timeOutMs);
    int readSome (void* dest, int maxBytes, int timeOutMs);
    int write (const void* source, int numBytes, int timeOutMs);

    juce::String getName() const;
    /** Watches the child at the other end, whichever kind is in use. */
    void setPeerProcess (MChildProcess*);

    /** The FIFO pair's own settings (MNamedPipe); shared memory raises no SIGPIPE and has no descriptor to
        block on, so they change nothing there. */
    void keepWriteEndReadable (bool shouldKeep)   { fifo.keepWriteEndReadable (shouldKeep); }
    void setBlockingWaits (bool shouldBlock)      { fifo.setBlockingWaits (shouldBlock); }

private:
    std::atomic<bool> shared { false };
    MNamedPipe fifo;
    MSharedPipe memory;
};

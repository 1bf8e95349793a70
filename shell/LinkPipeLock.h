#pragma once

#include <juce_core/juce_core.h>

/** The lock file "<identifier>.link.lock" in the pipe folder, held by the shell while the pipes of that link
    exist. A host that crashes leaves its FIFOs (and the audio pipe's shared-memory file) behind, but its lock
    goes with the process: a lock file that can be taken marks a link whose shell is gone, and
    removeStalePipes clears its pipes. Pipes without a lock file belong to programs that keep none and are
    never touched. */
class LinkPipeLock
{
public:
    LinkPipeLock() = default;
    ~LinkPipeLock()   { release(); }

    /** Takes the lock of a new link (before its pipes are made). False when the pipe folder is unusable. */
    bool acquire (const juce::String& identifier);

    /** Removes the lock file and lets go (after the link's pipes are closed). */
    void release();

    /** Removes the pipes and lock files of every link of this user whose lock nobody holds; returns how many
        links were cleared. */
    static int removeStalePipes();

    static constexpr const char* lockSuffix = ".link.lock";

private:
    int fd = -1;
    juce::File lockFile;

    JUCE_DECLARE_NON_COPYABLE (LinkPipeLock)
};

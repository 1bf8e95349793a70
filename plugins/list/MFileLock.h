#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** An exclusive lock on a lock file, shared by every process (and every MFileLock object) that names the
    same file: engines that share one data folder take it around the files they exchange. */
class MFileLock
{
public:
    explicit MFileLock (const juce::File& lockFile);
    ~MFileLock();

    /** Waits until the lock is held, polling every few milliseconds; gives up (false) when timeOutMs passes
        (< 0: never) or when shouldGiveUp returns true. */
    bool enter (int timeOutMs = -1, const std::function<bool()>& shouldGiveUp = {});
    void exit();

private:
    juce::File file;
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (MFileLock)
};

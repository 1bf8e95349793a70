#pragma once

#include <juce_core/juce_core.h>

/** "uninstall log.txt": UTF-8 without byte-order mark, one LF after each entry. It is created in a new
    private folder (0700) of the user's temporary folder, with O_EXCL and O_NOFOLLOW, so nothing planted
    in a shared folder can redirect the write. */
class MUninstallLog
{
public:
    MUninstallLog() = default;
    ~MUninstallLog();

    /** Closes any open log and creates a new one. */
    bool open();
    bool isOpen() const noexcept { return fd >= 0; }

    /** Writes the entry and a LF (buffered; 32768 bytes). */
    void write (const juce::String& entry);

    /** Flushes and closes; does nothing when closed. */
    void close();

    /** The log file's path (empty before the first open). */
    const juce::String& getPath() const noexcept { return path; }

    /** The log's text as written, without the final LF. */
    juce::String readBack() const;

    /** Deletes the log file and its private folder. */
    void remove();

private:
    void flush();

    int fd = -1;
    juce::String folder, path;
    juce::MemoryBlock buffer;
    JUCE_DECLARE_NON_COPYABLE (MUninstallLog)
};

/*
 * Marks a link as live with an flock on its lock file, which the kernel drops when the holding
 * process dies, and clears what dead links left behind. acquire and release keep fd and lockFile
 * in step: fd is -1 whenever no lock is held. removeStalePipes uses neither member and takes a
 * lock it can get as proof that the link's shell is gone.
 */
#include "LinkPipeLock.h"
#include "engine/link/EnginePipes.h"
#include "platform/MNamedPipe.h"
#include "platform/MSharedPipe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool isOwnFifo (const juce::File& f)
    {
        // lstat looks at the entry itself, so a symbolic link to a FIFO does not count as one.
        struct stat st {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO (st.st_mode) && st.st_uid == geteuid();
    }

    bool isOwnRegularFile (const juce::File& f)
    {
        struct stat st {};
        return f != juce::File() && ::lstat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG (st.st_mode)
               && st.st_uid == geteuid();
    }

    /** A held lock of a lock file that is a regular file of this user, or -1. */
    int lockIfStale (const juce::File& f)
    {
        // O_NONBLOCK keeps the open from hanging on a special file, and O_NOFOLLOW refuses a
        // symbolic link.
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return -1;

        struct stat st {};
        // Tested on the open descriptor, so the checks and the lock concern one file even if its
        // name is replaced meanwhile. A live link's lock fails this at once, even when this same
        // process holds it through another descriptor.
        if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != geteuid() || ::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (fd);
            return -1;
        }
        return fd;
    }
}

bool LinkPipeLock::acquire (const juce::String& identifier)
{
    release();

    const auto dir = MNamedPipe::getPipeDirectory();
    if (dir == juce::File())
        return false;

    // Locked under a name the sweep ignores, then renamed: nobody ever sees the lock file unheld.
    const auto pending = dir.getChildFile (identifier + lockSuffix + "~");
    const int newFd = ::open (pending.getFullPathName().toRawUTF8(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (newFd < 0)
        return false;

    lockFile = dir.getChildFile (identifier + lockSuffix);
    // An flock belongs to the open file, not to its name, so it survives the rename.
    if (::flock (newFd, LOCK_EX | LOCK_NB) != 0
        || ::rename (pending.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (pending.getFullPathName().toRawUTF8());
        ::close (newFd);
        lockFile = juce::File();
        return false;
    }

    fd = newFd;
    return true;
}

// The name goes before the descriptor is closed; the other way round, a sweep could find the file
// unheld.
void LinkPipeLock::release()
{
    if (fd < 0)
        return;

    ::unlink (lockFile.getFullPathName().toRawUTF8());
    ::close (fd);
    fd = -1;
    lockFile = juce::File();
}

int LinkPipeLock::removeStalePipes()
{
    const auto dir = MNamedPipe::getPipeDirectory();
    if (dir == juce::File())
        return 0;

    int cleared = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, juce::String ("*") + lockSuffix, juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto identifier = file.getFileName().dropLastCharacters ((int) strlen (lockSuffix));
        // "123.link.lock" gives 123; a name with anything but digits before the suffix is left
        // alone.
        if (identifier.isEmpty() || ! identifier.containsOnly ("0123456789"))
            continue;

        // Held until this link is cleared. The lock file is unlinked after the pipes, so an
        // interrupted sweep leaves it for the next one to find.
        const int fd = lockIfStale (file);
        if (fd < 0)
            continue;

        for (auto* suffix : EnginePipes::suffixes)
        {
            for (auto* end : { "_in", "_out" })
            {
                const auto fifo = dir.getChildFile (identifier + suffix + end);
                if (isOwnFifo (fifo))
                    ::unlink (fifo.getFullPathName().toRawUTF8());
            }

            // A pipe in shared memory leaves its file.
            const auto ring = MSharedPipe::fileFor (identifier + suffix);
            if (isOwnRegularFile (ring))
                ::unlink (ring.getFullPathName().toRawUTF8());
        }

        ::unlink (file.getFullPathName().toRawUTF8());
        ::close (fd);
        ++cleared;
    }

    return cleared;
}

#include "MFileLock.h"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

MFileLock::MFileLock (const juce::File& lockFile) : file (lockFile) {}

MFileLock::~MFileLock()
{
    exit();
}

bool MFileLock::enter (int timeOutMs, const std::function<bool()>& shouldGiveUp)
{
    if (fd >= 0)
        return true;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeOutMs);

    for (;;)
    {
        // flock locks belong to the open file, so two objects in one process exclude each other too.
        auto handle = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);

        if (handle < 0)
            return false;   // no folder or no right to create the lock file: waiting would not help

        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
        {
            fd = handle;
            return true;
        }

        ::close (handle);

        if (shouldGiveUp && shouldGiveUp())
            return false;

        if (timeOutMs >= 0 && juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (5);
    }
}

void MFileLock::exit()
{
    if (fd >= 0)
    {
        ::flock (fd, LOCK_UN);
        ::close (fd);
        fd = -1;
    }
}

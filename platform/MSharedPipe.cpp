#include "MSharedPipe.h"

#include "MChildProcess.h"
#include "MMonotonicClock.h"
#include "MNamedPipe.h"
#include "MPipeLifetime.h"

#include <climits>
#include <cstddef>
#include <mutex>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The file's format: what a build of either width reads at these offsets.
static_assert (offsetof (MSharedPipe::Header, creatorPid) == 16, "header layout");
static_assert (offsetof (MSharedPipe::Header, openerPid) == 20, "header layout");
static_assert (offsetof (MSharedPipe::Header, closedBy) == 24, "header layout");
static_assert (offsetof (MSharedPipe::Header, toOpener) == 64, "header layout");
static_assert (offsetof (MSharedPipe::Header, toCreator) == 192, "header layout");
static_assert (offsetof (MSharedRing::Control, skipTo) == 8 && offsetof (MSharedRing::Control, dataSignal) == 12
                   && offsetof (MSharedRing::Control, writerSleeping) == 16
                   && offsetof (MSharedRing::Control, readIndex) == 64
                   && offsetof (MSharedRing::Control, roomSignal) == 68
                   && offsetof (MSharedRing::Control, readerSleeping) == 72,
               "ring control layout");
static_assert (sizeof (MSharedPipe::Header) == 320 && sizeof (MSharedPipe::Header) <= MSharedPipe::headerBytes, "header size");
static_assert ((MSharedPipe::ringBytes & (MSharedPipe::ringBytes - 1)) == 0, "a ring's capacity is a power of two");

namespace
{
    bool isOurRegularFile (const struct stat& st)
    {
        return S_ISREG (st.st_mode) && st.st_uid == geteuid();
    }

    /** Polls a process descriptor without waiting: true once the process has ended. */
    bool hasEnded (int pidFd)
    {
        pollfd f { pidFd, POLLIN, 0 };
        return poll (&f, 1, 0) == 1 && (f.revents & POLLIN) != 0;
    }

    /** A read that may not wait looks at the peer at most this often: a caller that keeps looking (a reply
        looked for without waiting, again and again) would otherwise pay a system call each time, which is
        what the ring saves. */
    constexpr int64_t quickPeerCheckUs = 1000;
}

bool MSharedPipe::isUsableHeader (const Header& h, int64_t fileSize) noexcept
{
    return h.magic == magicValue && h.layoutVersion == currentLayout && h.headerBytes == headerBytes
           && h.ringBytes == ringBytes && fileSize == (int64_t) fileBytes && h.creatorPid != 0
           && h.creatorPid <= (uint32_t) INT_MAX;
}

juce::File MSharedPipe::fileFor (const juce::String& name)
{
    if (! MNamedPipe::isValidName (name))
        return {};
    const auto dir = MNamedPipe::getPipeDirectory();
    return dir == juce::File() ? juce::File() : dir.getChildFile (name + "_ring");
}

struct MSharedPipe::Impl
{
    MPipeLifetime lifetime;
    std::atomic<bool> closeBegun { false };   // looked at by every wait, without the lifetime's lock

    // One read and one write may run at the same time; each side is serialised on its own.
    std::mutex readLock, writeLock;
    std::atomic<MChildProcess*> peerProcess { nullptr };

    juce::File path;
    bool isCreator = false;
    struct stat made {};
    int fd = -1;
    void* mapping = nullptr;
    Header* header = nullptr;
    MSharedRing in, out;

    // The peer by its process id in the file, where no child process is watched.
    std::mutex peerLock;
    int peerPidFd = -1;
    uint32_t peerPidOpened = 0;
    int64_t lastQuickCheckUs = 0;   // under readLock

    bool peerClosed() const noexcept
    {
        const auto bit = isCreator ? closedByOpener : closedByCreator;
        return (header->closedBy.load (std::memory_order_acquire) & bit) != 0;
    }

    /** The peer has closed its end or its process has ended. A system call or two: only between sleeps. */
    bool peerGone()
    {
        if (peerClosed())
            return true;

        if (auto* child = peerProcess.load())
        {
            const int pidFd = child->getProcessFd();
            // A descriptor that went with a restart reads as not ended: the next look sees the new one.
            return pidFd >= 0 ? hasEnded (pidFd) : ! child->isRunning();
        }

        const uint32_t pid = isCreator ? header->openerPid.load (std::memory_order_relaxed) : header->creatorPid;
        if (pid == 0 || pid > (uint32_t) INT_MAX)
            return false;   // not connected yet (or a number that names no process)

        std::lock_guard<std::mutex> g (peerLock);
        if (pid != peerPidOpened)
        {
            if (peerPidFd >= 0)
                ::close (peerPidFd);
            peerPidOpened = pid;
            peerPidFd = (int) syscall (SYS_pidfd_open, (pid_t) pid, 0);
            if (peerPidFd < 0)
            {
                peerPidFd = -1;
                if (errno == ESRCH)
                    return true;
            }
        }
        if (peerPidFd >= 0)
            return hasEnded (peerPidFd);
        return ::kill ((pid_t) pid, 0) != 0 && errno == ESRCH;   // no pidfds: the number alone
    }

    bool mapFile (int fileFd)
    {
        void* m = mmap (nullptr, fileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fileFd, 0);
        if (m == MAP_FAILED)
            return false;
        mapping = m;
        header = static_cast<Header*> (m);
        return true;
    }

    void attachRings()
    {
        auto* base = static_cast<uint8_t*> (mapping);
        auto* toOpenerData = base + headerBytes;
        auto* toCreatorData = toOpenerData + ringBytes;
        if (isCreator)
        {
            out.attach (&header->toOpener, toOpenerData, ringBytes);
            in.attach (&header->toCreator, toCreatorData, ringBytes);
        }
        else
        {
            out.attach (&header->toCreator, toCreatorData, ringBytes);
            in.attach (&header->toOpener, toOpenerData, ringBytes);
        }
    }

    void release()
    {
        in.detach();
        out.detach();
        if (mapping != nullptr)
            munmap (mapping, fileBytes);
        mapping = nullptr;
        header = nullptr;
        if (fd >= 0)
            ::close (fd);
        fd = -1;
        if (peerPidFd >= 0)
            ::close (peerPidFd);
        peerPidFd = -1;
        peerPidOpened = 0;
    }

    /** Unlinks our file only if it is still the one we made (a newer creator may have replaced it). */
    void removeFile()
    {
        const auto* p = path.getFullPathName().toRawUTF8();
        struct stat st {};
        if (lstat (p, &st) == 0 && st.st_ino == made.st_ino && st.st_dev == made.st_dev)
            unlink (p);
    }

    void startUp (const juce::String& pipeName, bool creator)
    {
        isCreator = creator;
        lastQuickCheckUs = 0;
        closeBegun = false;
        lifetime.open (pipeName);
    }

    void shutDown()
    {
        // A sleeper that looked at the flags just before they were set may sleep on: it is woken again
        // every millisecond until every operation has ended.
        const bool wasOpen = lifetime.beginClose ([this]
        {
            if (! closeBegun.exchange (true))
                header->closedBy.fetch_or (isCreator ? closedByCreator : closedByOpener);
            in.wakeAll();
            out.wakeAll();
        }, 1);
        if (! wasOpen)
            return;

        // No operation can run now: the mapping may go.
        release();
        if (isCreator)
            removeFile();
        lifetime.finishClose();
    }
};

MSharedPipe::MSharedPipe() : impl (std::make_unique<Impl>()) {}

MSharedPipe::~MSharedPipe()
{
    close();
}

bool MSharedPipe::createNewPipe (const juce::String& name)
{
    close();
    auto& i = *impl;
    i.path = fileFor (name);
    if (i.path == juce::File())
        return false;

    const auto* p = i.path.getFullPathName().toRawUTF8();
    struct stat st {};
    if (lstat (p, &st) == 0)
    {
        if (! isOurRegularFile (st) || unlink (p) != 0)
            return false;
    }
    else if (errno != ENOENT)
    {
        return false;
    }

    i.fd = ::open (p, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (i.fd < 0)
        return false;

    // Only a umask can leave other bits; the mode is then set on the file itself.
    const bool made = fstat (i.fd, &i.made) == 0 && isOurRegularFile (i.made)
                      && ((i.made.st_mode & 07777) == 0600 || fchmod (i.fd, 0600) == 0)
                      && ftruncate (i.fd, (off_t) fileBytes) == 0 && i.mapFile (i.fd);
    if (! made)
    {
        i.release();
        i.removeFile();
        return false;
    }

    // A new file reads as zeros: both rings empty, nobody closed. The magic goes last, for an opener that
    // looks too early to refuse the file.
    auto& h = *i.header;
    h.layoutVersion = currentLayout;
    h.headerBytes = headerBytes;
    h.ringBytes = ringBytes;
    h.creatorPid = (uint32_t) getpid();
    __atomic_store_n (&h.magic, magicValue, __ATOMIC_RELEASE);

    i.isCreator = true;
    i.attachRings();
    i.startUp (name, true);
    return true;
}

bool MSharedPipe::openExisting (const juce::String& name)
{
    close();
    auto& i = *impl;
    i.path = fileFor (name);
    if (i.path == juce::File())
        return false;

    i.fd = ::open (i.path.getFullPathName().toRawUTF8(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (i.fd < 0)
        return false;

    // Checked on the descriptor, so the file cannot be swapped between the check and the mapping.
    struct stat st {};
    if (fstat (i.fd, &st) != 0 || ! isOurRegularFile (st) || (st.st_mode & 077) != 0
        || st.st_size != (off_t) fileBytes || ! i.mapFile (i.fd))
    {
        i.release();
        return false;
    }

    if (__atomic_load_n (&i.header->magic, __ATOMIC_ACQUIRE) != magicValue || ! isUsableHeader (*i.header, st.st_size))
    {
        i.release();
        return false;
    }

    i.header->openerPid.store ((uint32_t) getpid());
    i.isCreator = false;
    i.attachRings();
    i.startUp (name, false);
    return true;
}

bool MSharedPipe::isOpen() const
{
    return impl->lifetime.isOpen();
}

void MSharedPipe::close()
{
    impl->shutDown();
}

juce::String MSharedPipe::getName() const
{
    return impl->lifetime.getName();
}

void MSharedPipe::setPeerProcess (MChildProcess* peer)
{
    impl->peerProcess.store (peer);
}

int MSharedPipe::read (void* dest, int maxBytes, int timeOutMs)
{
    return receive (dest, maxBytes, timeOutMs, true);
}

int MSharedPipe::readSome (void* dest, int maxBytes, int timeOutMs)
{
    return receive (dest, maxBytes, timeOutMs, false);
}

int MSharedPipe::receive (void* dest, int maxBytes, int timeOutMs, bool whole)
{
    auto& i = *impl;
    MPipeLifetime::Operation scope (i.lifetime);
    if (! scope.active || maxBytes < 0 || (dest == nullptr && maxBytes > 0))
        return -1;

    std::lock_guard<std::mutex> g (i.readLock);
    const MMonotonicClock::Deadline deadline (timeOutMs);
    auto* out = static_cast<uint8_t*> (dest);
    int total = 0;
    bool peerEnded = false;

    for (;;)
    {
        if (i.closeBegun.load (std::memory_order_relaxed))
            return -1;

        const int n = i.in.take (out + total, (uint32_t) (maxBytes - total));
        if (n < 0)
            return -1;
        total += n;
        if (total == maxBytes || (! whole && total > 0))
            return total;
        if (n > 0)
            continue;

        // Nothing more has come. What a peer sent before it went has been handed out first.
        if (peerEnded)
            return total > 0 ? total : -1;
        if (i.peerClosed())
        {
            peerEnded = true;
            continue;
        }

        const int remaining = deadline.remainingMs();
        if (remaining == 0)
        {
            const auto now = MMonotonicClock::nowUs();
            if (now - i.lastQuickCheckUs < quickPeerCheckUs)
                return total;
            i.lastQuickCheckUs = now;
            if (! i.peerGone())
                return total;
            peerEnded = true;
            continue;
        }

        i.in.waitForData (remaining < 0 ? peerCheckMs : juce::jmin (remaining, peerCheckMs));
        if (! i.in.hasData() && ! i.closeBegun.load (std::memory_order_relaxed) && i.peerGone())
            peerEnded = true;
    }
}

int MSharedPipe::write (const void* source, int numBytes, int timeOutMs)
{
    auto& i = *impl;
    MPipeLifetime::Operation scope (i.lifetime);
    if (! scope.active || numBytes < 0 || (source == nullptr && numBytes > 0))
        return -1;

    std::lock_guard<std::mutex> g (i.writeLock);
    const MMonotonicClock::Deadline deadline (timeOutMs);
    const auto* in = static_cast<const uint8_t*> (source);
    int total = 0;

    for (;;)
    {
        if (i.closeBegun.load (std::memory_order_relaxed) || i.peerClosed())
            return -1;

        const int n = i.out.put (in + total, (uint32_t) (numBytes - total));
        if (n < 0)
            return -1;
        total += n;
        if (total == numBytes)
            return total;
        if (n > 0)
            continue;

        // Full: the peer has to take some first.
        const int remaining = deadline.remainingMs();
        if (remaining == 0)
            return total;

        i.out.waitForRoom (remaining < 0 ? peerCheckMs : juce::jmin (remaining, peerCheckMs));
        if (! i.out.hasRoom() && ! i.closeBegun.load (std::memory_order_relaxed) && i.peerGone())
            return -1;
    }
}

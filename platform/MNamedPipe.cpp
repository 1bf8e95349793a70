#include "MNamedPipe.h"

#include "MChildProcess.h"
#include "MMonotonicClock.h"
#include "MPipeLifetime.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool isOurFifo (const struct stat& st)
    {
        return S_ISFIFO (st.st_mode) && st.st_uid == geteuid();
    }

    /** Opens one end of a FIFO without blocking and without following a planted symlink, and checks that
        what got opened is a FIFO of ours (the check on the descriptor leaves no gap for a swap). A read end
        leaves the FIFO's access time alone: on a disk file system each read would write the inode (through
        its journal), on both ends of every block exchange. Only the owner may ask that; for anyone else's
        FIFO the open is tried plainly, and the check refuses it. */
    int openFifo (const juce::File& path, int accessMode)
    {
        const auto* p = path.getFullPathName().toRawUTF8();
        const int flags = accessMode | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
        int fd = accessMode == O_RDONLY ? ::open (p, flags | O_NOATIME) : -1;
        if (fd < 0 && (accessMode != O_RDONLY || errno == EPERM))
            fd = ::open (p, flags);
        if (fd < 0)
            return -1;

        struct stat st {};
        if (fstat (fd, &st) != 0 || ! isOurFifo (st))
        {
            const int savedErrno = errno == 0 ? EPERM : errno;
            ::close (fd);
            errno = savedErrno;
            return -1;
        }
        return fd;
    }

    /** Makes a fresh FIFO; a stale FIFO of ours under that name is replaced, anything else refuses. */
    bool makeFifo (const juce::File& path, struct stat& made)
    {
        const auto* p = path.getFullPathName().toRawUTF8();
        struct stat st {};
        if (lstat (p, &st) == 0)
        {
            if (! isOurFifo (st) || unlink (p) != 0)
                return false;
        }
        else if (errno != ENOENT)
        {
            return false;
        }

        // Only a umask can leave other bits; the mode is then set on the FIFO itself, never through a link.
        if (mkfifo (p, 0600) != 0 || lstat (p, &made) != 0 || ! isOurFifo (made))
            return false;
        if ((made.st_mode & 07777) != 0600
            && (fchmodat (AT_FDCWD, p, 0600, AT_SYMLINK_NOFOLLOW) != 0 || lstat (p, &made) != 0))
            return false;
        return isOurFifo (made) && (made.st_mode & 07777) == 0600;
    }

    /** Opens the FIFO at path (as openFifo does) only if it is the very FIFO `held` is open on: a path can
        have been replaced since. -1 otherwise. */
    int openSameFifo (const juce::File& path, int accessMode, int held)
    {
        const int fd = openFifo (path, accessMode);
        struct stat opened {}, ours {};
        if (fd >= 0 && fstat (fd, &opened) == 0 && fstat (held, &ours) == 0
            && opened.st_ino == ours.st_ino && opened.st_dev == ours.st_dev)
            return fd;
        if (fd >= 0)
            ::close (fd);
        return -1;
    }

    /** Unlinks our FIFO only if it is still the one we made (a newer creator may have replaced it). */
    void removeFifo (const juce::File& path, const struct stat& made)
    {
        const auto* p = path.getFullPathName().toRawUTF8();
        struct stat st {};
        if (lstat (p, &st) == 0 && st.st_ino == made.st_ino && st.st_dev == made.st_dev)
            unlink (p);
    }

    /** The pipe folder's parent: only we, or root, may change it, unless it is sticky (like /tmp), where
        nobody can rename or remove our folder in it. Otherwise another user could swap our folder. */
    bool isSafeParent (const juce::String& parent)
    {
        struct stat st {};
        if (stat (parent.toRawUTF8(), &st) != 0 || ! S_ISDIR (st.st_mode))
            return false;
        if (st.st_uid != geteuid() && st.st_uid != 0)
            return false;
        return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || ((st.st_mode & S_ISVTX) != 0 && st.st_uid == 0);
    }

    /** Set once the process ignores SIGPIPE itself: writes then need no signal mask at all. */
    std::atomic<bool> sigpipeIgnored { false };

    // Holds of this thread, and whether a write inside them met EPIPE.
    thread_local int holdDepth = 0;
    thread_local bool epipeRaised = false;
}

struct MNamedPipe::Impl
{
    MPipeLifetime lifetime;
    int wakeFd = -1;   // an eventfd that close() signals to wake every wait

    // One read and one write may run at the same time; each side is serialised on its own.
    std::mutex readLock, writeLock;
    int readFd = -1;
    std::atomic<int> writeFd { -1 };   // opened lazily by writes, watched by reads
    std::atomic<MChildProcess*> peerProcess { nullptr };   // its pidfd is watched by every wait
    std::atomic<bool> ownReaderWanted { false };
    std::atomic<bool> blockingWaits { false };
    // close() has begun: a blocking read gives up. Set before close() looks at blockedReads, and checked
    // after a read counts itself in, so either the read sees it or close() sees the read (and wakes it).
    std::atomic<bool> wakeSent { false };
    std::atomic<int> blockedReads { 0 };
    bool readFdBlocks = false;   // O_NONBLOCK cleared on readFd; changed under readLock
    int ownReaderFd = -1;   // our own reader on the write FIFO (see keepWriteEndReadable); written under writeLock

    juce::File readPath, writePath;
    bool isCreator = false;
    struct stat madeIn {}, madeOut {};

    enum class Wake { ready, timedOut, peerGone, closed };

    /** Waits until our end is ready, the time is up, close() is called or the peer shows as gone: all its
        writers left our read end (POLLHUP, which Linux reports only once a writer had connected), its read
        end closed under our write end (POLLERR), or the peer process has ended (its pidfd is readable).
        A read still takes what is buffered first. One poll() whatever is watched. */
    Wake wait (bool forReading, int timeOutMs)
    {
        const int w = writeFd.load();
        auto* peer = peerProcess.load();
        const int pidFd = peer != nullptr ? peer->getProcessFd() : -1;
        // poll() skips entries with a negative descriptor.
        pollfd fds[4] = { { wakeFd, POLLIN, 0 },
                          { readFd, (short) (forReading ? POLLIN : 0), 0 },
                          { w, (short) (forReading ? 0 : POLLOUT), 0 },
                          { pidFd, POLLIN, 0 } };
        const int n = poll (fds, 4, timeOutMs);
        if (n < 0)
            return errno == EINTR ? Wake::timedOut : Wake::closed;   // interrupted: the caller retries
        if (fds[0].revents != 0)
            return Wake::closed;
        if (n == 0)
            return Wake::timedOut;
        if (forReading && (fds[1].revents & POLLIN) != 0)
            return Wake::ready;
        const bool peerEnded = (fds[3].revents & POLLIN) != 0;
        if (! forReading && w >= 0 && fds[2].revents == POLLOUT && fds[1].revents == 0 && ! peerEnded)
            return Wake::ready;
        if (n == 1 && fds[3].revents == POLLNVAL)
            return Wake::timedOut;   // the child's descriptor went with a restart: look again
        return Wake::peerGone;
    }

    /** Clears O_NONBLOCK on our read end, once; the caller holds readLock. */
    bool makeReadEndBlock()
    {
        if (readFdBlocks)
            return true;
        const int flags = fcntl (readFd, F_GETFL);
        if (flags < 0 || fcntl (readFd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return false;
        readFdBlocks = true;
        return true;
    }

    /** The read of a blocking wait (see setBlockingWaits): bytes read, -1 on failure or close(), or 0 when no
        writer is connected (not yet, or no longer), for the ordinary wait to tell which. */
    int blockingRead (char* out, int maxBytes, bool whole)
    {
        if (! makeReadEndBlock())
            return 0;

        int total = 0;
        while (total < maxBytes)
        {
            blockedReads.fetch_add (1);
            const ssize_t n = wakeSent.load() ? -1 : ::read (readFd, out + total, (size_t) (maxBytes - total));
            blockedReads.fetch_sub (1);
            if (wakeSent.load())
                return -1;
            if (n > 0)
            {
                total += (int) n;
                if (! whole)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return total > 0 ? total : -1;
            break;   // no writer
        }
        return total;
    }

    /** Wakes a read blocked in read(): one byte into our own read FIFO, through a write end opened on the
        very FIFO we hold (not its path, which may have gone). The read takes the byte, sees wakeSent and
        gives up. */
    void wakeBlockedRead()
    {
        const auto self = "/proc/self/fd/" + std::to_string (readFd);
        int fd = ::open (self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fd = openSameFifo (readPath, O_WRONLY, readFd);   // without /proc
        if (fd < 0)
            return;
        const char wake = 0;
        [[maybe_unused]] auto written = ::write (fd, &wake, 1);
        ::close (fd);
    }

    /** Sets the FIFO paths of the pipe: the creator reads "N_in" and writes "N_out", the opener the reverse. */
    bool locate (const juce::String& pipeName, bool creator)
    {
        if (! isValidName (pipeName))
            return false;
        const auto dir = getPipeDirectory();
        if (dir == juce::File())
            return false;
        readPath = dir.getChildFile (pipeName + (creator ? "_in" : "_out"));
        writePath = dir.getChildFile (pipeName + (creator ? "_out" : "_in"));
        return true;
    }

    bool openReadEnd()
    {
        readFd = openFifo (readPath, O_RDONLY);
        return readFd >= 0;
    }

    /** Opens the write end once the peer has opened its read end. 1 open, 0 not yet (ENXIO), -1 error. */
    int tryOpenWriteEnd()
    {
        if (writeFd.load() < 0)
        {
            const int fd = openFifo (writePath, O_WRONLY);
            if (fd < 0)
                return errno == ENXIO ? 0 : -1;
            writeFd = fd;
        }
        if (ownReaderFd < 0 && ownReaderWanted.load (std::memory_order_relaxed))
            openOwnReader();
        return 1;
    }

    /** Only a reader on the very FIFO our write end is on counts; without one, writes keep their mask. */
    void openOwnReader()
    {
        const int fd = openSameFifo (writePath, O_RDONLY, writeFd.load());
        if (fd >= 0)
            ownReaderFd = fd;
    }

    /** With our own reader on the FIFO a write meets no EPIPE, so it needs no SIGPIPE hold. */
    bool writesCanRaiseSigpipe() const noexcept   { return ownReaderFd < 0; }

    void closeDescriptors()
    {
        if (readFd >= 0) ::close (readFd);
        if (writeFd.load() >= 0) ::close (writeFd.load());
        if (ownReaderFd >= 0) ::close (ownReaderFd);
        if (wakeFd >= 0) ::close (wakeFd);
        readFd = wakeFd = ownReaderFd = -1;
        writeFd = -1;
        readFdBlocks = false;
    }

    bool startUp (const juce::String& pipeName, bool creator)
    {
        wakeFd = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0)
            return false;
        isCreator = creator;
        lifetime.open (pipeName);
        return true;
    }

    void shutDown()
    {
        const bool wasOpen = lifetime.beginClose ([this]
        {
            const uint64_t one = 1;
            [[maybe_unused]] auto written = ::write (wakeFd, &one, sizeof (one));
            if (blockingWaits.load())
            {
                wakeSent = true;
                if (blockedReads.load() > 0)
                    wakeBlockedRead();
            }
        }, 0);
        if (! wasOpen)
            return;

        // No operation can run now: every descriptor may go.
        closeDescriptors();
        if (isCreator)
        {
            removeFifo (readPath, madeIn);
            removeFifo (writePath, madeOut);
        }

        wakeSent = false;
        lifetime.finishClose();
    }
};

MNamedPipe::MNamedPipe() : impl (std::make_unique<Impl>()) {}

MNamedPipe::~MNamedPipe()
{
    close();
}

juce::String MNamedPipe::getPipeDirectoryPath()
{
    juce::String path = juce::SystemStats::getEnvironmentVariable ("MIRVO_PIPE_DIR", {});
    if (path.isEmpty())
    {
        const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
        if (runtime.startsWithChar ('/'))
            path = runtime + "/mirvo";
        else
            path = "/tmp/mirvo-" + juce::String ((juce::uint32) geteuid());
    }
    return path;
}

juce::File MNamedPipe::getPipeDirectory()
{
    auto path = getPipeDirectoryPath();
    if (! path.startsWithChar ('/'))
        return {};

    path = path.trimCharactersAtEnd ("/");
    if (path.isEmpty() || ! isSafeParent (juce::File (path).getParentDirectory().getFullPathName()))
        return {};

    const auto* p = path.toRawUTF8();
    if (mkdir (p, 0700) != 0 && errno != EEXIST)
        return {};

    // Whoever can write the folder could swap our FIFOs; whoever can read it learns link names. lstat: a
    // link, even to a folder of ours, could be turned elsewhere by whoever owns it.
    struct stat st {};
    if (lstat (p, &st) != 0 || ! S_ISDIR (st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return {};

    return juce::File (path);
}

bool MNamedPipe::isValidName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/')
           && name.getNumBytesAsUTF8() < 200;
}

bool MNamedPipe::createNewPipe (const juce::String& name)
{
    close();
    auto& i = *impl;
    if (! i.locate (name, true))
        return false;

    if (! makeFifo (i.readPath, i.madeIn))
        return false;
    if (! makeFifo (i.writePath, i.madeOut))
    {
        removeFifo (i.readPath, i.madeIn);
        return false;
    }

    if (! i.openReadEnd() || ! i.startUp (name, true))
    {
        i.closeDescriptors();
        removeFifo (i.readPath, i.madeIn);
        removeFifo (i.writePath, i.madeOut);
        return false;
    }
    return true;
}

bool MNamedPipe::openExisting (const juce::String& name)
{
    close();
    auto& i = *impl;
    if (! i.locate (name, false) || ! i.openReadEnd())
        return false;

    // The creator's read end is normally open already; connecting now lets it see us go away even if we
    // never write. ENXIO only means it is not listening yet: the first write retries.
    if (i.tryOpenWriteEnd() < 0 || ! i.startUp (name, false))
    {
        i.closeDescriptors();
        return false;
    }
    return true;
}

bool MNamedPipe::isOpen() const
{
    return impl->lifetime.isOpen();
}

void MNamedPipe::close()
{
    impl->shutDown();
}

juce::String MNamedPipe::getName() const
{
    return impl->lifetime.getName();
}

int MNamedPipe::read (void* dest, int maxBytes, int timeOutMs)
{
    return receive (dest, maxBytes, timeOutMs, true);
}

int MNamedPipe::readSome (void* dest, int maxBytes, int timeOutMs)
{
    return receive (dest, maxBytes, timeOutMs, false);
}

int MNamedPipe::receive (void* dest, int maxBytes, int timeOutMs, bool whole)
{
    auto& i = *impl;
    MPipeLifetime::Operation scope (i.lifetime);
    if (! scope.active || maxBytes < 0 || (dest == nullptr && maxBytes > 0))
        return -1;

    std::lock_guard<std::mutex> g (i.readLock);
    const MMonotonicClock::Deadline deadline (timeOutMs);
    auto* out = static_cast<char*> (dest);
    int total = 0;

    if (timeOutMs < 0 && maxBytes > 0 && i.blockingWaits.load (std::memory_order_relaxed)
        && i.peerProcess.load() == nullptr)
    {
        const int n = i.blockingRead (out, maxBytes, whole);
        if (n < 0 || n == maxBytes || (n > 0 && ! whole))
            return n;
        total = n;
    }

    // Wait first, then read: a reader mostly waits for bytes that are not there yet, so this is one poll()
    // and one read() per arrival, never a read that fails with EAGAIN before the wait.
    while (total < maxBytes)
    {
        const int remaining = deadline.remainingMs();
        const auto wake = i.wait (true, remaining);
        if (wake == Impl::Wake::closed)
            return -1;
        if (wake == Impl::Wake::timedOut)
        {
            if (deadline.remainingMs() == 0)
                return total;
            continue;
        }

        // Once blocking waits have cleared O_NONBLOCK a read must only follow bytes poll() reported: there
        // is nothing to read from a peer that has gone.
        if (wake == Impl::Wake::peerGone && i.readFdBlocks)
            return total > 0 ? total : -1;

        const ssize_t n = ::read (i.readFd, out + total, (size_t) (maxBytes - total));
        if (n > 0)
        {
            total += (int) n;
            if (! whole)
                break;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        // End of file after a writer had connected, or nothing left from a peer that has ended: what it
        // sent before going has been handed out first.
        if (n == 0 || wake == Impl::Wake::peerGone)
            return total > 0 ? total : -1;
    }
    return total;
}

int MNamedPipe::write (const void* source, int numBytes, int timeOutMs)
{
    auto& i = *impl;
    MPipeLifetime::Operation scope (i.lifetime);
    if (! scope.active || numBytes < 0 || (source == nullptr && numBytes > 0))
        return -1;

    std::lock_guard<std::mutex> g (i.writeLock);
    const MMonotonicClock::Deadline deadline (timeOutMs);

    for (;;)
    {
        const int opened = i.tryOpenWriteEnd();
        if (opened > 0)
            break;
        if (opened < 0)
            return -1;

        // The peer has not opened its read end yet: retry briefly, unless it has already come and gone.
        const int remaining = deadline.remainingMs();
        if (remaining == 0)
            return 0;
        const auto wake = i.wait (false, remaining < 0 ? 2 : juce::jmin (remaining, 2));
        if (wake == Impl::Wake::closed || wake == Impl::Wake::peerGone)
            return -1;
    }

    const auto* in = static_cast<const char*> (source);
    int total = 0;
    std::optional<SigpipeHold> heldBack;
    if (i.writesCanRaiseSigpipe())
        heldBack.emplace();

    while (total < numBytes)
    {
        const ssize_t n = ::write (i.writeFd.load(), in + total, (size_t) (numBytes - total));
        if (n > 0)
        {
            total += (int) n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE)
            SigpipeHold::noteEpipe();   // the reader has gone
        if (n < 0 && errno != EAGAIN)
            return -1;

        const int remaining = deadline.remainingMs();
        if (remaining == 0)
            return total;

        const auto wake = i.wait (false, remaining);
        if (wake == Impl::Wake::closed || wake == Impl::Wake::peerGone)
            return -1;
    }
    return total;
}

void MNamedPipe::setPeerProcess (MChildProcess* peer)
{
    impl->peerProcess.store (peer);
}

void MNamedPipe::setBlockingWaits (bool shouldBlock)
{
    impl->blockingWaits.store (shouldBlock);
}

void MNamedPipe::keepWriteEndReadable (bool shouldKeep)
{
    impl->ownReaderWanted.store (shouldKeep);
}

void MNamedPipe::ignoreSigpipeInThisProcess()
{
    std::signal (SIGPIPE, SIG_IGN);
    sigpipeIgnored.store (true);
}

MNamedPipe::SigpipeHold::SigpipeHold()
{
    if (holdDepth++ > 0 || sigpipeIgnored.load (std::memory_order_relaxed))
        return;

    outermost = true;
    epipeRaised = false;
    sigemptyset (&pipeSet);
    sigaddset (&pipeSet, SIGPIPE);
    pthread_sigmask (SIG_BLOCK, &pipeSet, &oldMask);
    // Only a thread that blocked SIGPIPE itself can have one waiting already.
    if (sigismember (&oldMask, SIGPIPE) == 1)
    {
        sigset_t pending;
        sigpending (&pending);
        wasPending = sigismember (&pending, SIGPIPE) == 1;
    }
}

MNamedPipe::SigpipeHold::~SigpipeHold()
{
    --holdDepth;
    if (! outermost)
        return;

    if (epipeRaised && ! wasPending)
    {
        const timespec noWait { 0, 0 };
        while (sigtimedwait (&pipeSet, nullptr, &noWait) < 0 && errno == EINTR) {}
    }
    pthread_sigmask (SIG_SETMASK, &oldMask, nullptr);
}

void MNamedPipe::SigpipeHold::noteEpipe() noexcept
{
    epipeRaised = true;
}

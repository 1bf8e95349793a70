/*
 * Exchanges fixed-size messages with a second copy of the program through one shared file mapping,
 * laid out as the Shared header, the request bytes, then the reply bytes. Each side copies its
 * data in first, then changes its counter word and wakes the other, which sleeps on that word
 * until it differs from the value last seen. The constructor's first round trip doubles as the
 * handshake, and the destructor ends the peer through the stop word.
 */
#include "BareShmPingPong.h"
#include "BareFifoPingPong.h"
#include "LatencyRecorder.h"
#include "platform/MFutex.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
    constexpr const char* shmPeerFlag = "--bare-shm-peer";
    // Shared holds five 32-bit fields, 20 bytes, so it fits in front of the data. With 617 and 527
    // bytes the request starts at 64, the reply at 681, and the mapping is 1208 bytes long.
    constexpr size_t dataOffset = 64;

    size_t bytesFor (size_t requestBytes, size_t replyBytes)
    {
        return dataOffset + requestBytes + replyBytes;
    }

    /** The mapping of the file at path, of that many bytes, or nullptr. */
    void* mapFile (const char* path, size_t bytes, bool create)
    {
        const int fd = ::open (path, O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0600);
        if (fd < 0)
            return nullptr;
        // Only the creator sets the size. Growing a new file fills it with zeros, which gives the
        // counters and the stop word their starting value of 0.
        void* m = (! create || ftruncate (fd, (off_t) bytes) == 0)
                      ? mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        ::close (fd);
        return m == MAP_FAILED ? nullptr : m;
    }

    /** Waits until the word no longer holds seen: a futex wait each time it still does. */
    uint32_t waitForChange (std::atomic<uint32_t>& word, uint32_t seen)
    {
        uint32_t now;
        // The word is read again after every wait, so a wait that ends without a change just
        // loops. The acquire load makes the data copied before the matching release visible here.
        while ((now = word.load (std::memory_order_acquire)) == seen)
            MFutex::wait (word, seen, 1000);
        return now;
    }
}

BareShmPingPong::BareShmPingPong (size_t requestBytes, size_t replyBytes)
    : outgoing (requestBytes, 'q'), incoming (replyBytes)
{
    // A memory file system, as the link's own pipes in a desktop session.
    const auto path = juce::File ("/dev/shm").getChildFile ("mirvo-bare-shm-" + juce::String (getpid()) + "-"
                                                            + juce::String (juce::Random::getSystemRandom().nextInt()));
    mappedBytes = bytesFor (requestBytes, replyBytes);
    auto* m = mapFile (path.getFullPathName().toRawUTF8(), mappedBytes, true);
    if (m == nullptr)
        return;
    shared = static_cast<Shared*> (m);
    // Both sizes must be in place before the peer starts: it reads them to find the reply area and
    // size its buffers.
    shared->requestBytes = (uint32_t) requestBytes;
    shared->replyBytes = (uint32_t) replyBytes;
    request = static_cast<uint8_t*> (m) + dataOffset;
    reply = request + requestBytes;

    const bool started = peer.start ({ BareFifoPingPong::thisProgram(), shmPeerFlag, path.getFullPathName(),
                                       juce::String ((juce::int64) mappedBytes) });
    // Mapped by both once the peer answers its first request; the name is not needed after that.
    if (started && roundTrip())
        path.deleteFile();
    else
    {
        path.deleteFile();
        peer.kill();
    }
}

BareShmPingPong::~BareShmPingPong()
{
    if (shared != nullptr)
    {
        // Set before the counter moves, because the peer looks at stop only after seeing a new
        // request. The other way round it could answer once more and go back to sleep.
        shared->stop.store (1);
        shared->requests.fetch_add (1);
        MFutex::wakeAll (shared->requests);
        peer.waitForProcessToFinish (5000);
        peer.kill();
        munmap (shared, mappedBytes);
    }
}

bool BareShmPingPong::roundTrip (int spinUs)
{
    std::memcpy (request, outgoing.data(), outgoing.size());
    // Taken before the request is published; read later, it could already include a fast peer's
    // answer, and the wait below would see no change.
    const uint32_t repliesBefore = shared->replies.load (std::memory_order_acquire);
    shared->requests.store (++sent, std::memory_order_release);
    MFutex::wakeAll (shared->requests);
    if (spinUs > 0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds (spinUs);
        while (shared->replies.load (std::memory_order_acquire) == repliesBefore && std::chrono::steady_clock::now() < end)
        {
        }
    }
    // Returns without sleeping if the spin already saw the reply; otherwise it sleeps until the
    // counter moves.
    waitForChange (shared->replies, repliesBefore);
    std::memcpy (incoming.data(), reply, incoming.size());
    return true;
}

void BareShmPingPong::measure (benchmark::State& state, size_t requestBytes, size_t replyBytes, int spinUs, int gapUs)
{
    BareShmPingPong bare (requestBytes, replyBytes);
    if (! bare.isReady())
    {
        state.SkipWithError ("no peer");
        return;
    }

    measureRoundTrips (state, [&] { return bare.roundTrip (spinUs); }, (int64_t) (requestBytes + replyBytes), gapUs);
}

bool BareShmPingPong::runPeerIfAsked (int argc, char** argv)
{
    if (argc < 4 || std::strcmp (argv[1], shmPeerFlag) != 0)
        return false;

    sched_param param {};
    param.sched_priority = 70;   // as the engine's audio thread, where the system grants it
    pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);

    const auto bytes = (size_t) std::atoll (argv[3]);
    auto* m = mapFile (argv[2], bytes, false);
    // Still true: this process was started as a peer, so main must not go on to the benchmarks.
    if (m == nullptr)
        return true;
    auto* s = static_cast<Shared*> (m);
    auto* request = static_cast<uint8_t*> (m) + dataOffset;
    auto* reply = request + s->requestBytes;
    std::vector<uint8_t> in (s->requestBytes), out (s->replyBytes, 'r');

    for (uint32_t seen = 0;;)
    {
        // Starting from 0 means a request published before the peer got here, counter already 1,
        // is noticed at once.
        seen = waitForChange (s->requests, seen);
        if (s->stop.load() != 0)
            break;
        std::memcpy (in.data(), request, in.size());
        std::memcpy (reply, out.data(), out.size());
        // Incremented only after the reply is copied, with release order, so the waiting side
        // never reads a half-written reply.
        s->replies.fetch_add (1, std::memory_order_release);
        MFutex::wakeAll (s->replies);
    }
    munmap (m, bytes);
    return true;
}

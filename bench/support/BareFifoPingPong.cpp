/*
 * Starts a second copy of the running program as a peer and exchanges fixed-size messages with it
 * over two named FIFOs. The constructor creates the FIFOs, launches the peer and opens one end of
 * each; a round trip then writes one request and reads one whole reply, while the peer's loop does
 * the reverse. Closing the descriptors ends that loop, since the peer's next read meets end of
 * file.
 */
#include "BareFifoPingPong.h"
#include "LatencyRecorder.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr const char* peerFlag = "--bare-fifo-peer";
}

std::string BareFifoPingPong::thisProgram()
{
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const auto n = readlink ("/proc/self/exe", path, sizeof (path) - 1);
    return n > 0 ? std::string (path, (size_t) n) : std::string();
}

bool BareFifoPingPong::writeAll (int fd, const void* data, size_t numBytes)
{
    auto* p = static_cast<const char*> (data);
    for (size_t done = 0; done < numBytes;)
    {
        const auto n = ::write (fd, p + done, numBytes - done);
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

bool BareFifoPingPong::readAll (int fd, void* data, size_t numBytes)
{
    auto* p = static_cast<char*> (data);
    for (size_t done = 0; done < numBytes;)
    {
        // A FIFO read returns whatever has arrived: a 4111-byte reply may come as 4096 bytes and
        // then 15, the second call asking for those 15 at offset 4096.
        const auto n = ::read (fd, p + done, numBytes - done);
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

BareFifoPingPong::BareFifoPingPong (size_t requestBytes, size_t replyBytes, bool realTime)
    : request (requestBytes, 'q'), reply (replyBytes)
{
    // Each early return leaves both descriptors at -1, so isReady() stays false.
    if (! folder.get().isDirectory())
        return;

    requestFifo = (folder / "request").getFullPathName().toStdString();
    replyFifo = (folder / "reply").getFullPathName().toStdString();
    if (mkfifo (requestFifo.c_str(), 0600) != 0 || mkfifo (replyFifo.c_str(), 0600) != 0)
        return;

    if (! peer.start ({ thisProgram(), peerFlag, requestFifo, replyFifo, juce::String ((juce::int64) requestBytes),
                        juce::String ((juce::int64) replyBytes), realTime ? "realtime" : "normal" }))
        return;

    // Blocking opens, in the peer's order: each waits for the other end.
    toPeer = ::open (requestFifo.c_str(), O_WRONLY | O_CLOEXEC);
    fromPeer = ::open (replyFifo.c_str(), O_RDONLY | O_CLOEXEC);
}

BareFifoPingPong::~BareFifoPingPong()
{
    // Closed before the wait below: a peer blocked in readAll leaves its loop only once the
    // request FIFO has no writer.
    if (toPeer >= 0) ::close (toPeer);
    if (fromPeer >= 0) ::close (fromPeer);
    peer.waitForProcessToFinish (5000);
    peer.kill();
}

bool BareFifoPingPong::roundTrip()
{
    return writeAll (toPeer, request.data(), request.size()) && readAll (fromPeer, reply.data(), reply.size());
}

void BareFifoPingPong::measure (benchmark::State& state, size_t requestBytes, size_t replyBytes)
{
    BareFifoPingPong bare (requestBytes, replyBytes);
    if (! bare.isReady())
    {
        state.SkipWithError ("no peer");
        return;
    }

    measureRoundTrips (state, [&] { return bare.roundTrip(); }, (int64_t) (requestBytes + replyBytes));
}

bool BareFifoPingPong::runPeerIfAsked (int argc, char** argv)
{
    if (argc < 6 || std::strcmp (argv[1], peerFlag) != 0)
        return false;
    if (argc > 6 && std::strcmp (argv[6], "realtime") == 0)
    {
        sched_param param {};
        param.sched_priority = 70;   // as the engine's audio thread, where the system grants it
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
    }

    // The request FIFO first, as in the constructor. With the orders crossed, each process would
    // block in open on a different FIFO and neither would get further.
    const int in = ::open (argv[2], O_RDONLY | O_CLOEXEC);
    const int out = ::open (argv[3], O_WRONLY | O_CLOEXEC);
    std::vector<char> requestBytes ((size_t) std::atoll (argv[4])), replyBytes ((size_t) std::atoll (argv[5]), 'r');

    while (in >= 0 && out >= 0 && readAll (in, requestBytes.data(), requestBytes.size())
           && writeAll (out, replyBytes.data(), replyBytes.size()))
    {
    }
    return true;
}

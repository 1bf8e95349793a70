#pragma once

#include "platform/MChildProcess.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

/** The reference every link benchmark is measured against: a second process (this program started again,
    see runPeerIfAsked) answering each request on a FIFO pair with plain blocking read() and write(), no
    time-outs, no checks. Requests and replies have fixed sizes, as a block exchange of one block size has. */
class BareFifoPingPong
{
public:
    /** realTime: the peer asks for the real-time scheduling the engine's audio thread runs with. */
    BareFifoPingPong (size_t requestBytes, size_t replyBytes, bool realTime = false);
    ~BareFifoPingPong();

    bool isReady() const noexcept   { return toPeer >= 0 && fromPeer >= 0; }
    int peerPid() const noexcept    { return peer.getPid(); }

    /** Sends one request and waits for the whole reply. */
    bool roundTrip();

    /** The body of a reference benchmark: round trips of these sizes, with p50, p99 and max counters. */
    static void measure (benchmark::State&, size_t requestBytes, size_t replyBytes);

    /** In main, before anything else: when this run is a peer, serves until the FIFOs close and returns
        true (main then returns 0). */
    static bool runPeerIfAsked (int argc, char** argv);

    /** The path of the running program, to start it again as a peer. */
    static std::string thisProgram();

    /** Writes or reads exactly numBytes with plain blocking calls. */
    static bool writeAll (int fd, const void* data, size_t numBytes);
    static bool readAll (int fd, void* data, size_t numBytes);

private:
    TempFolder folder;
    std::string requestFifo, replyFifo;
    MChildProcess peer;
    std::vector<char> request, reply;
    int toPeer = -1, fromPeer = -1;
};

#pragma once

#include "platform/MChildProcess.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

/** The reference a shared-memory link is measured against: a second process (this program started again, see
    runPeerIfAsked, real-time scheduled as the engine's audio thread) answering each request through one
    shared mapping with two futex words and nothing else: the request copied in, a wake-up, a futex wait
    for the reply, the reply copied out; no time-outs, no checks, no flags that spare a wake-up. */
class BareShmPingPong
{
public:
    BareShmPingPong (size_t requestBytes, size_t replyBytes);
    ~BareShmPingPong();

    bool isReady() const noexcept   { return shared != nullptr && peer.getPid() != 0; }

    /** Sends one request and waits for the whole reply, looking for it without sleeping for up to spinUs
        first (as the shell's audio thread does). */
    bool roundTrip (int spinUs = 0);

    /** The body of a reference benchmark: round trips of these sizes, with p50, p99 and max counters. */
    static void measure (benchmark::State&, size_t requestBytes, size_t replyBytes, int spinUs = 0, int gapUs = 0);

    /** In main, before anything else: when this run is a peer, serves until told to stop and returns true. */
    static bool runPeerIfAsked (int argc, char** argv);

    struct Shared
    {
        std::atomic<uint32_t> requests, replies, stop;
        uint32_t requestBytes, replyBytes;
    };

private:
    TempFolder folder;
    MChildProcess peer;
    Shared* shared = nullptr;
    size_t mappedBytes = 0;
    uint32_t sent = 0;
    uint8_t* request = nullptr;
    uint8_t* reply = nullptr;
    std::vector<uint8_t> outgoing, incoming;
};

// The audio pipe's block exchange at 64 and 512 samples: a stereo block message and its reply of the real
// sizes (marker, count and body, as the shell and the engine send them) between this program and a second
// process (this program again, real-time scheduled as the engine's audio thread), over the link's channel
// in shared memory (MSharedPipe, what the audio pipe uses) and over a FIFO pair (MNamedPipe, what it used,
// with the settings it had: the shell's own reader on its write end, the engine's blocking waits). Each
// beside the bare reference of its primitive in the same run: shared memory with two futex words and
// nothing else (BareShmPingPong), plain blocking read() and write() on two FIFOs (BareFifoPingPong).
// The second argument: how long (us) the shell's end looks for the reply without sleeping before it sleeps:
// 0, as the shell's audio thread and the reference wait, or 1500, what looking first would buy (the shell
// once did, when its waits were poll() on FIFOs; it costs the host's thread the engine's whole render). The third: a pause (us) after each round trip, as between a host's blocks, in which
// the engine's end falls asleep (0: back to back, where an end may find the next message before it sleeps).
// Counters: p50, p99 and max round trip in microseconds. The pipes lie in /dev/shm, a memory file system
// as a desktop session's runtime folder is. The measuring thread is real-time scheduled too (where the
// system grants it), as a host's audio thread is: otherwise a loaded machine's run queue is what shows.
#include "bench/support/BareFifoPingPong.h"
#include "bench/support/BareShmPingPong.h"
#include "bench/support/LatencyRecorder.h"
#include "engine/link/BlockMessage.h"
#include "engine/link/EngineProtocol.h"
#include "platform/MChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "wire/EngineChannel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace
{
    constexpr const char* peerFlag = "--block-exchange-peer";

    size_t messageBytes (int samples)   { return BlockMessage::wireSize (2, samples, true, 0, 0); }
    size_t replyBytes (int samples)     { return BlockReply::wireSize (2, samples, 0, 0); }

    void scheduleInRealTime (int priority)
    {
        sched_param param {};
        param.sched_priority = priority;
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
    }

    /** The engine's end: each message byte and block is answered with a reply of the block size's bytes,
        until the pipe fails or closes. */
    int serve (const char* name, bool shared, int samples)
    {
        scheduleInRealTime (70);   // as the engine's audio thread
        EngineChannel channel;
        channel.pipe.useSharedMemory (shared);
        if (! channel.pipe.openExisting (name))
            return 1;
        channel.pipe.setBlockingWaits (true);
        channel.reserve (1 << 16);
        const std::vector<uint8_t> reply (replyBytes (samples), 'r');
        uint8_t message = 0;
        while (channel.read (&message, 1, -1) == EngineChannel::Result::ok
               && channel.readBlock (EngineTimeOuts::engineBlockCountMs, EngineProtocol::maxBlockBytes)
               && channel.writeBlock (reply.data(), reply.size(), EngineTimeOuts::engineReplyCountMs,
                                      EngineProtocol::blockMessage, EngineTimeOuts::engineReplyMarkerMs))
        {
        }
        return 0;
    }

    void exchange (benchmark::State& state, bool shared)
    {
        const int samples = (int) state.range (0);
        const auto spin = std::chrono::microseconds (state.range (1));
        const int gapUs = (int) state.range (2);
        const auto name = "exchange" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
        EngineChannel shell;
        shell.pipe.useSharedMemory (shared);
        MChildProcess engine;
        if (! shell.pipe.createNewPipe (name)
            || ! engine.start ({ BareFifoPingPong::thisProgram(), peerFlag, name, shared ? "shared" : "fifo",
                                 juce::String (samples) }))
        {
            state.SkipWithError ("pipe or peer not started");
            return;
        }
        shell.pipe.setPeerProcess (&engine);
        shell.pipe.keepWriteEndReadable (true);
        shell.reserve (1 << 16);

        const std::vector<uint8_t> message (messageBytes (samples), 'm');
        uint8_t marker = 0;
        measureRoundTrips (state, [&]
        {
            if (! shell.writeBlock (message.data(), message.size(), EngineTimeOuts::shellBlockFieldMs,
                                    EngineProtocol::blockMessage, EngineTimeOuts::shellBlockFieldMs))
                return false;
            // Reads that do not wait, until the reply's marker has come or the spin is over.
            auto got = EngineChannel::Result::timedOut;
            for (const auto end = std::chrono::steady_clock::now() + spin;
                 got == EngineChannel::Result::timedOut && std::chrono::steady_clock::now() < end;)
                got = shell.read (&marker, 1, 0);
            if (got == EngineChannel::Result::timedOut)
                got = shell.read (&marker, 1, 5000);
            return got == EngineChannel::Result::ok
                && shell.readBlock (EngineTimeOuts::shellReplyCountMs, EngineProtocol::maxBlockBytes);
        }, (int64_t) (10 + messageBytes (samples) + replyBytes (samples)), gapUs);

        shell.pipe.close();   // ends the engine's read
        engine.waitForProcessToFinish (5000);
        engine.kill();
    }

    void BM_BlockExchange_SharedMemory (benchmark::State& state)   { exchange (state, true); }
    void BM_BareSharedMemoryFutex (benchmark::State& state)
    {
        const int samples = (int) state.range (0);
        BareShmPingPong::measure (state, 5 + messageBytes (samples), 5 + replyBytes (samples), (int) state.range (1),
                                  (int) state.range (2));
    }
    void BM_BlockExchange_Fifo (benchmark::State& state)           { exchange (state, false); }
    void BM_BareFifo (benchmark::State& state)
    {
        const int samples = (int) state.range (0);
        BareFifoPingPong bare (5 + messageBytes (samples), 5 + replyBytes (samples), true);
        if (! bare.isReady())
            return state.SkipWithError ("no peer");
        measureRoundTrips (state, [&] { return bare.roundTrip(); }, (int64_t) (10 + messageBytes (samples) + replyBytes (samples)),
                           (int) state.range (2));
    }

    /** A pipe folder of this run in /dev/shm, which the peers inherit. */
    struct MemoryPipeFolder
    {
        juce::File folder { "/dev/shm/mirvo-exchange-bench-" + juce::String (getpid()) };
        ScopedEnv env { "MIRVO_PIPE_DIR", folder.getFullPathName().toRawUTF8() };
        ~MemoryPipeFolder()   { folder.deleteRecursively(); }
    };
}

namespace
{
    /** Each block size: both ends sleeping while they wait, back to back and paced; and paced with the
        shell's end looking for the reply before it sleeps. */
    void exchangeCases (benchmark::internal::Benchmark* b, bool withSpin = true)
    {
        for (int samples : { 64, 512 })
        {
            b->Args ({ samples, 0, 0 })->Args ({ samples, 0, 2000 });
            if (withSpin)
                b->Args ({ samples, 1500, 2000 });
        }
        b->MinTime (1.0)->UseRealTime();
    }
}

BENCHMARK (BM_BlockExchange_SharedMemory)->Apply ([] (auto* b) { exchangeCases (b); });
BENCHMARK (BM_BareSharedMemoryFutex)->Apply ([] (auto* b) { exchangeCases (b); });
BENCHMARK (BM_BlockExchange_Fifo)->Apply ([] (auto* b) { exchangeCases (b); });
BENCHMARK (BM_BareFifo)->Apply ([] (auto* b) { exchangeCases (b, false); });

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv) || BareShmPingPong::runPeerIfAsked (argc, argv))
        return 0;
    if (argc == 5 && std::strcmp (argv[1], peerFlag) == 0)
        return serve (argv[2], std::strcmp (argv[3], "shared") == 0, std::atoi (argv[4]));

    MemoryPipeFolder pipes;
    scheduleInRealTime (60);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

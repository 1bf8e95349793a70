// MNamedPipe against a bare FIFO pair with plain blocking read()/write(), each with its far end in a second
// process (this program started again), in one run, so the cost of the time-out, wake-up and peer checks
// shows as a ratio: a 1 MB block, and a one-byte ping-pong. Counters: p50, p99 and max in microseconds.
#include "bench/support/BareFifoPingPong.h"
#include "bench/support/LatencyRecorder.h"
#include "platform/MChildProcess.h"
#include "platform/MNamedPipe.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int blockSize = 1 << 20;
    constexpr int timeOutMs = 5000;
    constexpr const char* peerFlag = "--named-pipe-peer";

    /** A private pipe directory for the run, which the peer process inherits. */
    struct PipeDir
    {
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        std::string path { temp.get().getFullPathName().toStdString() };
    };

    /** The far end: reads one request of requestSize bytes, answers with one byte, until the pipe closes. */
    int servePipe (const char* name, int requestSize)
    {
        MNamedPipe pipe;
        if (! pipe.openExisting (name))
            return 1;
        std::vector<char> buffer ((size_t) requestSize);
        const char answer = 1;
        while (pipe.read (buffer.data(), requestSize, -1) == requestSize && pipe.write (&answer, 1, timeOutMs) == 1)
        {
        }
        return 0;
    }

    void runMNamedPipe (benchmark::State& state, int requestSize)
    {
        PipeDir dir;
        MNamedPipe creator;
        MChildProcess peer;
        if (! creator.createNewPipe ("bench")
            || ! peer.start ({ BareFifoPingPong::thisProgram(), peerFlag, "bench", juce::String (requestSize) }))
        {
            state.SkipWithError ("pipe or peer not started");
            return;
        }
        creator.setPeerProcess (&peer);

        std::vector<char> request ((size_t) requestSize, 'x');
        char answer = 0;
        LatencyRecorder latency;
        for (auto _ : state)
        {
            latency.start();
            const bool ok = creator.write (request.data(), requestSize, timeOutMs) == requestSize
                         && creator.read (&answer, 1, timeOutMs) == 1;
            latency.stop();
            if (! ok)
            {
                state.SkipWithError ("transfer failed");
                break;
            }
        }

        creator.close();   // ends the peer's read
        peer.waitForProcessToFinish (5000);
        peer.kill();
        latency.report (state);
        state.SetBytesProcessed ((int64_t) state.iterations() * requestSize);
    }

    void runBareFifo (benchmark::State& state, int requestSize)
    {
        BareFifoPingPong::measure (state, (size_t) requestSize, 1);
    }

    void BM_MNamedPipe_Block1MB (benchmark::State& state)  { runMNamedPipe (state, blockSize); }
    void BM_BareFifo_Block1MB (benchmark::State& state)    { runBareFifo (state, blockSize); }
    void BM_MNamedPipe_PingPong1B (benchmark::State& state) { runMNamedPipe (state, 1); }
    void BM_BareFifo_PingPong1B (benchmark::State& state)   { runBareFifo (state, 1); }
}

BENCHMARK (BM_MNamedPipe_Block1MB)->MinTime (0.3)->UseRealTime();
BENCHMARK (BM_BareFifo_Block1MB)->MinTime (0.3)->UseRealTime();
BENCHMARK (BM_MNamedPipe_PingPong1B)->MinTime (0.3)->UseRealTime();
BENCHMARK (BM_BareFifo_PingPong1B)->MinTime (0.3)->UseRealTime();

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv))
        return 0;
    if (argc == 4 && std::strcmp (argv[1], peerFlag) == 0)
        return servePipe (argv[2], std::atoi (argv[3]));

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

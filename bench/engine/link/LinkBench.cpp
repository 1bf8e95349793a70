// One control round trip through the real engine, and one 1 MB sized block through the link's channel to a
// second process and back, each beside a bare FIFO ping-pong of the same bytes with a second process (this
// program started again), so the link's own overhead shows as a ratio.
#include "bench/support/BareFifoPingPong.h"
#include "bench/support/LatencyRecorder.h"
#include "tests/engine/app/TestShell.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <unistd.h>

namespace
{
    constexpr const char* channelPeerFlag = "--channel-peer";

    /** The pipes and registry of this run, in a private folder. */
    struct BenchFolder
    {
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", temp.get().getFullPathName().toRawUTF8() };
        ScopedEnv registryFile { "MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8() };
    };

    /** The far end of the channel benchmark: echoes every sized block until the pipe closes. */
    int serveChannel (const char* name, size_t size)
    {
        EngineChannel peer;
        if (! peer.pipe.openExisting (name))
            return 1;
        while (peer.readBlock (2000, size))
            if (! peer.writeBlock (peer.buffer.data(), peer.buffer.size(), 2000))
                break;
        return 0;
    }

    void BM_BareFifoPingPong (benchmark::State& state)
    {
        BareFifoPingPong::measure (state, (size_t) state.range (0), (size_t) state.range (1));
    }

    void BM_ControlRoundTripThroughEngine (benchmark::State& state)
    {
        TestShell shell (juce::File (MIRVO_ENGINE_PATH));
        if (! shell.start() || shell.handshake() != EngineProtocol::version)
        {
            state.SkipWithError ("engine did not start");
            return;
        }

        LatencyRecorder latency;
        for (auto _ : state)
        {
            latency.start();
            if (shell.getCurrentProgram() != 0)
                state.SkipWithError ("round trip failed");
            latency.stop();
        }
        latency.report (state);
    }

    /** A 1 MB sized block from one channel to another process's and back, as the state transfers use it. */
    void BM_SizedBlockThroughChannel (benchmark::State& state)
    {
        const size_t size = (size_t) state.range (0);
        auto name = "bench" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
        EngineChannel creator;
        MChildProcess peer;
        if (! creator.pipe.createNewPipe (name)
            || ! peer.start ({ BareFifoPingPong::thisProgram(), channelPeerFlag, name, juce::String ((juce::int64) size) }))
        {
            state.SkipWithError ("pipe or peer not started");
            return;
        }
        creator.pipe.setPeerProcess (&peer);

        std::vector<uint8_t> block (size, 0x5a);
        LatencyRecorder latency;
        for (auto _ : state)
        {
            latency.start();
            if (! creator.writeBlock (block.data(), block.size(), 2000) || ! creator.readBlock (2000, size))
                state.SkipWithError ("block failed");
            latency.stop();
        }

        creator.pipe.close();
        peer.waitForProcessToFinish (5000);
        peer.kill();
        latency.report (state);
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) size * 2);
    }
}

// The control round trip moves 1 byte there and 2 back; the sized block 4 + 1 MB each way.
BENCHMARK (BM_BareFifoPingPong)->Args ({ 1, 2 })->Args ({ 4 + (1 << 20), 4 + (1 << 20) })->UseRealTime();
BENCHMARK (BM_ControlRoundTripThroughEngine)->UseRealTime();
BENCHMARK (BM_SizedBlockThroughChannel)->Arg (1 << 20)->UseRealTime();

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv))
        return 0;

    // The peer inherits the pipe folder of the run that started it.
    if (argc == 4 && std::strcmp (argv[1], channelPeerFlag) == 0)
        return serveChannel (argv[2], (size_t) std::atoll (argv[3]));

    BenchFolder folder;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

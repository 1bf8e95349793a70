// One control round trip through the real engine, and one 1 MB sized block through the link's channel,
// each beside a bare FIFO ping-pong of the same bytes, so the link's own overhead shows as a ratio.
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TestShell.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    /** The pipes and registry of this run, in a private folder. */
    struct BenchFolder
    {
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", temp.get().getFullPathName().toRawUTF8() };
        ScopedEnv registryFile { "MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8() };
    };

    juce::File benchFolder()
    {
        static BenchFolder folder;
        return folder.temp.get();
    }

    /** Two raw FIFOs and an echo thread: the floor any pipe protocol stands on. */
    struct BareFifoPair
    {
        explicit BareFifoPair (size_t echoBytes) : size (echoBytes)
        {
            auto dir = benchFolder();
            a = dir.getChildFile ("bare_a_" + juce::String (juce::Random::getSystemRandom().nextInt64())).getFullPathName();
            b = dir.getChildFile ("bare_b_" + juce::String (juce::Random::getSystemRandom().nextInt64())).getFullPathName();
            mkfifo (a.toRawUTF8(), 0600);
            mkfifo (b.toRawUTF8(), 0600);
            echo = std::thread ([this]
            {
                int in = open (a.toRawUTF8(), O_RDONLY), out = open (b.toRawUTF8(), O_WRONLY);
                std::vector<char> buf (size);
                for (;;)
                {
                    if (! move (in, buf.data(), true) || ! move (out, buf.data(), false))
                        break;
                }
                close (in);
                close (out);
            });
            toEcho = open (a.toRawUTF8(), O_WRONLY);
            fromEcho = open (b.toRawUTF8(), O_RDONLY);
        }

        ~BareFifoPair()
        {
            close (toEcho);
            close (fromEcho);
            echo.join();
            unlink (a.toRawUTF8());
            unlink (b.toRawUTF8());
        }

        bool move (int fd, char* p, bool reading) const
        {
            size_t done = 0;
            while (done < size)
            {
                auto n = reading ? ::read (fd, p + done, size - done) : ::write (fd, p + done, size - done);
                if (n <= 0)
                    return false;
                done += (size_t) n;
            }
            return true;
        }

        bool roundTrip (char* p)   { return move (toEcho, p, false) && move (fromEcho, p, true); }

        size_t size;
        juce::String a, b;
        int toEcho = -1, fromEcho = -1;
        std::thread echo;
    };

    void BM_BareFifoPingPong (benchmark::State& state)
    {
        BareFifoPair pair ((size_t) state.range (0));
        std::vector<char> buf ((size_t) state.range (0));
        for (auto _ : state)
            if (! pair.roundTrip (buf.data()))
                state.SkipWithError ("bare FIFO failed");
        state.SetBytesProcessed ((int64_t) state.iterations() * state.range (0) * 2);
    }

    void BM_ControlRoundTripThroughEngine (benchmark::State& state)
    {
        TestShell shell (juce::File (MIRVO_ENGINE_PATH));
        if (! shell.start() || shell.handshake() != EngineProtocol::version)
        {
            state.SkipWithError ("engine did not start");
            return;
        }

        for (auto _ : state)
            if (shell.getCurrentProgram() != 0)
                state.SkipWithError ("round trip failed");
    }

    /** A 1 MB sized block from one channel to the other and back, as the state transfers use it. */
    void BM_SizedBlockThroughChannel (benchmark::State& state)
    {
        const size_t size = (size_t) state.range (0);
        auto name = "bench" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
        EngineChannel creator, peer;
        creator.pipe.createNewPipe (name);
        peer.pipe.openExisting (name);

        std::thread echo ([&]
        {
            while (peer.readBlock (2000, size))
                if (! peer.writeBlock (peer.buffer.data(), peer.buffer.size(), 2000))
                    break;
        });

        std::vector<uint8_t> block (size, 0x5a);
        for (auto _ : state)
            if (! creator.writeBlock (block.data(), block.size(), 2000) || ! creator.readBlock (2000, size))
                state.SkipWithError ("block failed");

        creator.pipe.close();
        peer.pipe.close();
        echo.join();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) size * 2);
    }
}

BENCHMARK (BM_BareFifoPingPong)->Arg (1)->Arg (2)->Arg (1 << 20)->UseRealTime();
BENCHMARK (BM_ControlRoundTripThroughEngine)->UseRealTime();
BENCHMARK (BM_SizedBlockThroughChannel)->Arg (1 << 20)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchFolder();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Many instances in one host, as a single-threaded host runs them: N instances of the built shell (VST3, each
// with its real engine on the staged default data folder) and N of a peer synthesizer plug-in (Debian's
// amsynth, VST2; MIRVO_BENCH_PEER names another), one plug-in after the other in the same run. One audio thread
// of the host (real-time scheduling where the system grants it) processes the N instances one after another
// in each 512-sample block period at 48 kHz, 16 held notes in each instance, while the main thread runs the
// host's message loop.
//
// Instances/N (N = 1, 4, 8, 16): per plug-in, the blocks missed (a block period in which processing all N
// instances took longer than the period) of the blocks measured, the median, 99th-percentile and longest
// block time, and the total CPU in percent of one core over the blocks' duration in real time (above 100 %:
// more than one core could play in time): the host audio thread's time plus every thread and process of the
// plug-in (the shell's threads and its engines); and our ratio to the peer's. The host's
// message thread serves both and is printed apart. Each run also prints where the CPU went, per thread name
// and owner (all engines' threads of one name together): CPU, runs (wake-ups) per second.
// MIRVO_BENCH_SECONDS sets the measured seconds (default 6), after 2 s of warm-up.
//
// HostSideMemory: this host's resident size before and after it loads one peer, then one shell (linked to
// its engine, playing, its state read once as a project save does; the engine's own process is not counted),
// and the growth of each: what a plug-in costs the host's own process. Beside the resident size, what the
// C library's allocator has handed out.
#include "bench/support/JuceBenchMain.h"
#include "bench/support/PeerSynth.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/RealTimeHost.h"
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"
#include "tests/support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace juce
{
    // The framework's own message loop step (what its plug-in wrappers call too): false blocks until
    // something comes.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace RealTimeHost;
    constexpr int blockSize = 512;

    std::set<int> threadIds()
    {
        std::set<int> ids;
        for (const auto& t : ThreadCpu::of (getpid()))
            ids.insert (t.first);
        return ids;
    }

    /** Resident sizes of this process, in MB. */
    struct Resident
    {
        double total = 0, anon = 0, file = 0, heap = 0;   // heap: what the C library's allocator has handed out

        static Resident now()
        {
            const auto heap = mallinfo2();
            const auto own = ProcessMemory::own();
            return { own.rss, own.anon, own.file, (double) (heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0) };
        }

        Resident operator- (const Resident& o) const   { return { total - o.total, anon - o.anon, file - o.file, heap - o.heap }; }
    };

    /** The host: its own threads, the instances of both plug-ins it has loaded so far, and which threads came
        with which plug-in. */
    struct Rig
    {
        ShellTestSetup setup { { juce::File(), false, true } };
        MemoryPipeFolder pipes;   // after the setup, whose pipe folder it replaces
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> shells, peers;
        std::set<int> hostThreads, peerThreads;
        juce::String problem;

        HostTimer hostTimer;   // before the threads are listed

        Rig()
        {
            RealEngineStage::mirrorStageOf (juce::File (MIRVO_BENCH_REAL_ENGINE_PATH), setup.data);
            ShellTestSetup::pump (100);   // the timer thread starts from the message loop
            hostThreads = threadIds();
        }

        /** One more peer instance, prepared and playing silence. */
        bool addPeer()
        {
            const auto before = threadIds();
            juce::String error;
            auto peer = PeerSynth::load (rate, blockSize, error);
            if (peer == nullptr)
            {
                problem = error;
                return false;
            }
            for (int id : threadIds())
                if (before.count (id) == 0)
                    peerThreads.insert (id);
            peers.push_back (std::move (peer));
            return true;
        }

        /** One more shell instance, linked to its engine and heard to play. */
        bool addShell()
        {
            juce::String error;
            auto shell = ShellHost::load (ShellHost::Format::vst3, rate, blockSize, error);
            if (shell == nullptr)
            {
                problem = "shell did not load: " + error;
                return false;
            }
            if (! setup.waitForHandOff() || ! untilSounding (*shell, blockSize))
            {
                problem = "an engine did not link or stayed silent";
                return false;
            }
            shells.push_back (std::move (shell));
            return true;
        }

        /** count instances of each plug-in loaded. */
        bool grow (int count)
        {
            while ((int) peers.size() < count)
                if (! addPeer())
                    return false;
            while ((int) shells.size() < count)
                if (! addShell())
                    return false;
            return true;
        }

        bool isPeerThread (int tid) const   { return peerThreads.count (tid) != 0; }
        bool isHostThread (int tid) const   { return hostThreads.count (tid) != 0; }

        static std::unique_ptr<Rig>& instance()   { static std::unique_ptr<Rig> rig; return rig; }
        static Rig& get()
        {
            if (instance() == nullptr)
            {
                instance() = std::make_unique<Rig>();
                JuceBenchMain::atEnd ([] { instance().reset(); });   // the plug-ins go before the message manager
            }
            return *instance();
        }
    };

    /** Every thread of this process and of its children (the engines), by process and thread id. */
    using Snapshot = std::map<int, std::map<int, ThreadCpu::Thread>>;

    Snapshot snapshot()
    {
        Snapshot s;
        s[getpid()] = ThreadCpu::of (getpid());
        for (int pid : ThreadCpu::children())
            s[pid] = ThreadCpu::of (pid);
        return s;
    }

    /** One plug-in's run of N instances: the blocks' times, the audio thread's CPU and the other threads'. */
    struct Run
    {
        std::vector<double> blockMs;
        double audioCpuMs = 0, threadsMs = 0, hostMessageMs = 0;
        // The measured blocks' duration in real time: CPU is counted against it, so a figure above 100 % is
        // more than one core can do in real time. wallSeconds: how long they took (longer when they fell behind).
        double seconds = 0, wallSeconds = 0;
        int missed = 0;
        float peak = 0;
        bool realTime = false;

        double quantile (double q)
        {
            if (blockMs.empty())
                return 0;
            std::sort (blockMs.begin(), blockMs.end());
            return blockMs[std::min (blockMs.size() - 1, (size_t) ((double) blockMs.size() * q))];
        }
        double cpuPct() const   { return (audioCpuMs + threadsMs) / (seconds * 1000.0) * 100.0; }
    };

    /** Plays the chord on every instance, processed one after another per block period on a real-time
        thread, and counts what the plug-in's threads and processes (ours: any child process) used meanwhile. */
    Run play (Rig& rig, std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances, bool ours,
              const char* label, double warmUpSeconds, double seconds)
    {
        Run run;
        const int warmUp = (int) (warmUpSeconds * rate / blockSize), periods = (int) (seconds * rate / blockSize);
        const double periodMs = blockSize / rate * 1000.0;
        run.seconds = periods * blockSize / rate;
        std::atomic<bool> done { false };
        Snapshot before, after;
        int audioTid = 0;

        std::thread audio ([&]
        {
            run.realTime = becomeRealTime();
            audioTid = (int) gettid();
            std::vector<juce::AudioBuffer<float>> buffers (instances.size(), juce::AudioBuffer<float> (2, blockSize));
            const juce::MidiBuffer on = chordOn (false), off = chordOff();
            double cpuAtStart = 0;
            auto wallAtStart = std::chrono::steady_clock::now();
            paced (blockSize, warmUp + periods, [&] (int k)
            {
                if (k == warmUp)
                {
                    before = snapshot();
                    cpuAtStart = threadCpuMs();
                    wallAtStart = std::chrono::steady_clock::now();
                }
                const auto t0 = std::chrono::steady_clock::now();
                for (size_t i = 0; i < instances.size(); ++i)
                {
                    juce::MidiBuffer midi;
                    if (k == 0)
                        midi = on;
                    buffers[i].clear();
                    instances[i]->processBlock (buffers[i], midi);
                }
                const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count();
                if (k < warmUp)
                    return;
                run.blockMs.push_back (ms);
                run.missed += ms > periodMs ? 1 : 0;
                for (auto& b : buffers)
                    run.peak = std::max (run.peak, b.getMagnitude (0, blockSize));
            });
            run.audioCpuMs = threadCpuMs() - cpuAtStart;
            after = snapshot();
            run.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallAtStart).count();
            for (size_t i = 0; i < instances.size(); ++i)
            {
                juce::MidiBuffer midi = off;
                instances[i]->processBlock (buffers[i], midi);
            }
            done = true;
            juce::MessageManager::callAsync ([] {});
        });
        // A host's message loop: it sleeps until a message or an event comes.
        while (! done)
            juce::dispatchNextMessageOnSystemQueue (false);
        audio.join();

        // Where it went, by owner and thread name; the audio thread is counted apart, from its own clock.
        struct Use { double ms = 0, runs = 0; int threads = 0; };
        std::map<juce::String, Use> uses;
        for (const auto& [pid, threads] : after)
            for (const auto& [tid, t] : threads)
            {
                const auto then = before[pid].find (tid);
                const auto used = t.ms - (then != before[pid].end() ? then->second.ms : 0.0);
                const auto runs = t.runs - (then != before[pid].end() ? then->second.runs : 0.0);
                juce::String owner;
                if (pid != getpid())
                    owner = "engine";
                else if (tid == audioTid)
                    owner = "host audio";
                else if (tid == getpid())
                    owner = "host message";
                else if (rig.isHostThread (tid))
                    owner = "host";
                else
                    owner = rig.isPeerThread (tid) ? "peer" : "shell";
                if (used <= 0 && runs <= 0)
                    continue;
                auto& u = uses[owner + " " + t.name];
                u.ms += used;
                u.runs += runs;
                ++u.threads;
                if (owner == "host message")
                    run.hostMessageMs += used;
                else if ((owner == "engine" || owner == "shell") == ours && owner.startsWith ("host") == false)
                    run.threadsMs += used;
            }

        std::printf ("\n%s x%zu: where the CPU went over %.1f s of blocks (which took %.1f s; %% of one core, runs per"
                     " second), audio thread real-time %s\n", label, instances.size(), run.seconds, run.wallSeconds,
                     run.realTime ? "yes" : "no");
        for (const auto& [name, u] : uses)
            std::printf ("  %-40s x%-3d %7.2f %% %9.1f/s\n", name.toRawUTF8(), u.threads,
                         u.ms / (run.seconds * 1000.0) * 100.0, u.runs / run.seconds);
        std::printf ("  blocks missed %d of %zu; block median %.3f ms, p99 %.3f ms, longest %.3f ms (a period is %.3f ms);"
                     " CPU %.2f %% (audio thread %.2f, its threads and processes %.2f), host message thread %.2f %%\n",
                     run.missed, run.blockMs.size(), run.quantile (0.5), run.quantile (0.99), run.quantile (1.0), periodMs,
                     run.cpuPct(), run.audioCpuMs / (run.seconds * 10.0), run.threadsMs / (run.seconds * 10.0),
                     run.hostMessageMs / (run.seconds * 10.0));
        return run;
    }

    void Instances (benchmark::State& state)
    {
        const int count = (int) state.range (0);
        auto& rig = Rig::get();
        if (! rig.grow (count))
        {
            state.SkipWithError (rig.problem.toRawUTF8());
            return;
        }
        const auto seconds = juce::SystemStats::getEnvironmentVariable ("MIRVO_BENCH_SECONDS", "6").getDoubleValue();
        Run peer, ours;
        for (auto _ : state)
        {
            peer = play (rig, rig.peers, false, "peer", 2.0, seconds);
            ours = play (rig, rig.shells, true, "shell", 2.0, seconds);
        }
        const auto ratio = ours.cpuPct() / std::max (1e-6, peer.cpuPct());
        std::printf ("\n%d instances, %zu blocks: ours %d missed, CPU %.2f %%; peer %d missed, CPU %.2f %%: %.2fx the peer's CPU"
                     " (target: missed no more than the peer's, CPU within 1.3x): %s\n",
                     count, ours.blockMs.size(), ours.missed, ours.cpuPct(), peer.missed, peer.cpuPct(), ratio,
                     ours.missed <= peer.missed && ratio <= 1.3 ? "met" : "not met");
        state.counters["blocks"] = (double) ours.blockMs.size();
        state.counters["ours_missed"] = ours.missed;
        state.counters["peer_missed"] = peer.missed;
        state.counters["ours_p50_ms"] = ours.quantile (0.5);
        state.counters["ours_p99_ms"] = ours.quantile (0.99);
        state.counters["ours_max_ms"] = ours.quantile (1.0);
        state.counters["peer_p50_ms"] = peer.quantile (0.5);
        state.counters["peer_p99_ms"] = peer.quantile (0.99);
        state.counters["peer_max_ms"] = peer.quantile (1.0);
        state.counters["ours_cpu_pct"] = ours.cpuPct();
        state.counters["peer_cpu_pct"] = peer.cpuPct();
        state.counters["cpu_ratio"] = ratio;
        state.counters["audio_rt"] = ours.realTime && peer.realTime ? 1 : 0;
        if (ours.peak == 0 || peer.peak == 0)
            state.SkipWithError ("a plug-in stayed silent while notes were held");
    }

    /** What a host does as it saves a project: reads the plug-in's state (to write it to the file). */
    void saveProject (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
    }

    /** The resident size one instance of each adds to this host, the peer's first: the shell's measured with
        its engine linked and playing, after a few seconds of blocks and a project saved. */
    void HostSideMemory (benchmark::State& state)
    {
        auto& rig = Rig::get();
        if (! rig.shells.empty() || ! rig.peers.empty())
        {
            state.SkipWithError ("runs before any plug-in is loaded");
            return;
        }
        Resident host, withPeer, withBoth;
        for (auto _ : state)
        {
            host = Resident::now();
            if (! rig.addPeer())
                break;
            play (rig, rig.peers, false, "peer", 0.5, 2.0);
            saveProject (*rig.peers.back());
            withPeer = Resident::now();
            if (! rig.addShell())
                break;
            play (rig, rig.shells, true, "shell", 0.5, 2.0);
            saveProject (*rig.shells.back());
            ShellTestSetup::pump (500);
            withBoth = Resident::now();
        }
        if (rig.problem.isNotEmpty())
        {
            state.SkipWithError (rig.problem.toRawUTF8());
            return;
        }
        const auto peer = withPeer - host, ours = withBoth - withPeer;
        std::printf ("\nHost-side resident size: host alone %.1f MB; the peer adds %.1f MB (anonymous %.1f, file %.1f,"
                     " allocated %.1f), the shell adds %.1f MB (anonymous %.1f, file %.1f, allocated %.1f), its engine not"
                     " counted (target: at most 10 MB)\n", host.total, peer.total, peer.anon, peer.file, peer.heap,
                     ours.total, ours.anon, ours.file, ours.heap);
        state.counters["host_mb"] = host.total;
        state.counters["peer_mb"] = peer.total;
        state.counters["ours_mb"] = ours.total;
        state.counters["ours_anon_mb"] = ours.anon;
        state.counters["ours_file_mb"] = ours.file;
        state.counters["ours_heap_mb"] = ours.heap;
        state.counters["ratio"] = ours.total / std::max (1e-6, peer.total);
    }

    BENCHMARK (HostSideMemory)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (Instances)->Arg (1)->Arg (4)->Arg (8)->Arg (16)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
}

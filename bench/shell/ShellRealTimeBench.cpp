// The built shell (VST3, with the real engine on the staged default data folder) and a peer synthesizer
// plug-in (Debian's amsynth, VST2; MIRVO_BENCH_PEER names another) in one host, in real time: an audio thread
// of the host (real-time scheduling where the system grants it, as a host's is) calls both plug-ins once per
// 512-sample block period at 48 kHz, in alternating order, while the main thread runs the host's message loop.
//
// HeldChord: 16 notes held in both. Counters: the longest and the 99th-percentile block of each (ms) and
// their ratios; CPU of each in percent of one core: ours is the host audio thread's time in the shell's
// processBlock, the shell's own threads and the engine process; the peer's its processBlock time and its
// threads. The host's message thread serves both and is counted apart.
// What synthesis alone costs: before the plug-ins play, the engine's processor renders the same chord in this
// process, on the data folder the engine plays (the same bank and limiter), on a thread of the host audio
// thread's priority, paced as the host paces its blocks, for as many blocks at the same size, its
// processBlock timed under its callback lock as the engine's audio thread calls it: render_max_ms and
// render_p99_ms. A block computed in another process pays both the exchange and the synthesis:
// fallback_bound_ms is 1.2 times the sum of bare_max_ms and render_max_ms, within_fallback is 1 where our
// longest block stays within it, within_2x_peer where it stays within twice the peer's longest.
// Silence: the same without notes, measured after 9 s of silence (the shell lets the engine sleep after 8 s).
// AsleepBlocks: once the engine sleeps, each plug-in's blocks back to back (CPU per block, microseconds).
//
// The floor of a plug-in whose sound comes from another process: in the same periods the audio thread also
// makes one bare round trip of the shell's 512-sample exchange sizes to a second process (this program again,
// real-time scheduled as the engine's audio thread) that answers at once with plain blocking read()/write()
// and computes nothing. Its longest and 99th-percentile round trips and its CPU are printed beside both
// plug-ins: what any block exchanged with another process costs, before any synthesis.
//
// Each run prints every thread's CPU and runs (wake-ups) per second over the measurement (owner, thread id, name), so
// what wakes shows, with the time it spent ready to run but without a CPU (the scheduler's run-queue wait:
// preemption or a late wake-up), its page faults and its scheduling policy, and the totals of both plug-ins
// with their ratio. How much of each audio thread's time is the kernel's, by system call: bench/shell/kernel-share.sh
// (perf samples of a HeldChord run).
// Threads whose names are longer than the system's 15 characters keep their creator's name. MIRVO_BENCH_SECONDS sets the measured seconds (default 15).
// HeldChord and Silence run at 512 and at 128 samples per block (the argument); both plug-ins are prepared
// for it, and the bare exchange uses that block size's message sizes.
//
// Faults (at 512 and 128): only the shell plays, a chord struck again every 100 blocks so the engine never
// sleeps, while another thread kills the engine 100 times (each once the next one has started, then 0.2 to
// 0.6 s later), stops it 20 times for 0.2 to 7 s (SIGSTOP, then SIGCONT) and makes it open an error box
// three times (a state it cannot load; with a display, which the box needs). Per phase: the longest block,
// its 99th percentile and how many blocks took longer than one and than two block durations.
// MIRVO_BENCH_KILLS, MIRVO_BENCH_STOPS and MIRVO_BENCH_BOXES change the counts.
// The pipes lie in a memory file system, as in a desktop session, whose runtime folder ($XDG_RUNTIME_DIR, the
// engine's default) is one: $XDG_RUNTIME_DIR, else /dev/shm. MIRVO_BENCH_PIPES_ON_DISK=1 keeps them in the
// test's temporary folder instead, where each FIFO write also writes the FIFO's inode.
#include "bench/support/BareFifoPingPong.h"
#include "bench/support/PeerSynth.h"
#include "bench/support/ProcessCpu.h"
#include "bench/support/RealTimeHost.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/link/BlockMessage.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "platform/MNamedPipe.h"
#include "tests/support/RealEngineStage.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"
#include "tests/support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <random>
#include <chrono>
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <thread>
#include <time.h>

namespace juce
{
    // The framework's own message loop step (what its plug-in wrappers call too): false blocks until
    // something comes.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace RealTimeHost;
    constexpr int loadedBlockSize = 512;   // what the plug-ins are loaded with; each run prepares its own

    std::set<int> idsOf (const std::map<int, ThreadCpu::Thread>& threads)
    {
        std::set<int> ids;
        for (const auto& t : threads)
            ids.insert (t.first);
        return ids;
    }

    /** Both plug-ins in one host; the shell linked to its engine and done with its start-up work. */
    struct Rig
    {
        ShellTestSetup setup { { juce::File(), false, true } };
        MemoryPipeFolder pipes;   // after the setup, whose pipe folder it replaces
        std::unique_ptr<juce::AudioPluginInstance> peer, shell;
        /** The bare exchange of a block size: the marker and count in front of a stereo block and of its
            reply. Made at the first run of that size. */
        BareFifoPingPong& bareFor (int samples)
        {
            auto& b = bares[samples];
            if (b == nullptr)
                b = std::make_unique<BareFifoPingPong> (5 + BlockMessage::wireSize (2, samples, true, 0, 0),
                                                        5 + BlockReply::wireSize (2, samples, 0, 0), true);
            return *b;
        }
        bool isBare (int pid) const
        {
            for (const auto& b : bares)
                if (b.second != nullptr && b.second->peerPid() == pid)
                    return true;
            return false;
        }
        /** The shell's engine process, or 0 while none runs. */
        int enginePid() const
        {
            for (int pid : ThreadCpu::children())
                if (! isBare (pid) && juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString()
                                          .fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z") == false)
                    return pid;
            return 0;
        }
        /** Both plug-ins prepared for blocks of that size, as a host does with its audio stopped. */
        void prepare (int samples)
        {
            for (auto* p : { peer.get(), shell.get() })
            {
                p->releaseResources();
                p->setPlayConfigDetails (p == peer.get() ? 0 : 2, 2, rate, samples);
                p->prepareToPlay (rate, samples);
            }
        }

        /** The engine's processor in this process, on the data folder the engine plays, prepared for blocks of
            that size. Made at the first call, when the setup has registered the staged folder. Null, with
            synthProblem, where the folder is refused. */
        MirvoTqAudioProcessor* synthFor (int samples)
        {
            if (synth == nullptr && synthProblem.isEmpty())
            {
                synthFiles = std::make_unique<MirvoDataFiles>();
                if (synthFiles->folder.isRefused())
                    synthProblem = synthFiles->folder.getErrorMessage();
                else
                {
                    synth = MirvoTqAudioProcessor::createProcessor();
                    synth->setSampleRateBeforePrepare (rate);
                }
            }
            if (synth != nullptr)
                synth->prepareToPlay (rate, samples);
            return synth.get();
        }

        std::map<int, std::unique_ptr<BareFifoPingPong>> bares;
        std::unique_ptr<MirvoDataFiles> synthFiles;   // before the processor, which goes first
        std::unique_ptr<MirvoTqAudioProcessor> synth;
        juce::String synthProblem;
        std::set<int> hostThreads, peerThreads;
        juce::String problem;
        bool sounding = false;   // the engine played the probe note

        HostTimer hostTimer;   // before the threads are listed

        Rig()
        {
            const juce::File engine (MIRVO_BENCH_REAL_ENGINE_PATH);
            // The stage folder holds the engine three folders down ("Mirvo TQ/Process/App").
            RealEngineStage::mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory(),
                                          setup.data, engine);
            ShellTestSetup::pump (100);   // the timer thread starts from the message loop
            hostThreads = idsOf (ThreadCpu::of (getpid()));
            juce::String peerError;
            peer = PeerSynth::load (rate, loadedBlockSize, peerError);
            if (peer == nullptr)
            {
                problem = peerError;
                return;
            }
            peerThreads = idsOf (ThreadCpu::of (getpid()));
            for (int id : hostThreads)
                peerThreads.erase (id);

            juce::String error;
            shell = ShellHost::load (ShellHost::Format::vst3, rate, loadedBlockSize, error);
            if (shell == nullptr)
            {
                problem = "shell did not load: " + error;
                return;
            }
            if (! bareFor (loadedBlockSize).isReady())
            {
                problem = "the bare exchange's second process did not start";
                return;
            }
            if (! setup.waitForHandOff())
            {
                problem = "the engine did not link";
                return;
            }
            sounding = untilSounding (*shell, loadedBlockSize);
        }

        static std::unique_ptr<Rig>& instance()   { static std::unique_ptr<Rig> rig; return rig; }
        static Rig& get()
        {
            if (instance() == nullptr)
                instance() = std::make_unique<Rig>();
            return *instance();
        }
    };

    /** One plug-in's (or the engine's own render's) blocks and CPU on its audio thread. */
    struct Side
    {
        std::vector<double> blockMs;
        double cpuMs = 0;
        float peak = 0;

        void run (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool record)
        {
            buffer.clear();
            timed ([&] { p.processBlock (buffer, midi); }, record);
            if (record)
                peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }

        void runBare (BareFifoPingPong& bare, bool record)   { timed ([&] { bare.roundTrip(); }, record); }

        /** Runs one block's work, and with record keeps its wall time and the thread's CPU time. */
        template <typename Work>
        void timed (Work&& work, bool record)
        {
            const auto t0 = std::chrono::steady_clock::now();
            const auto c0 = threadCpuMs();
            work();
            const auto c1 = threadCpuMs();
            const auto t1 = std::chrono::steady_clock::now();
            if (! record)
                return;
            blockMs.push_back (std::chrono::duration<double, std::milli> (t1 - t0).count());
            cpuMs += c1 - c0;
        }

        double quantile (double q)
        {
            if (blockMs.empty())
                return 0;
            std::sort (blockMs.begin(), blockMs.end());
            return blockMs[std::min (blockMs.size() - 1, (size_t) ((double) blockMs.size() * q))];
        }
    };

    struct Snapshot
    {
        std::map<int, ThreadCpu::Thread> own;
        std::map<int, std::map<int, ThreadCpu::Thread>> engines;   // by process id
        double childMs = 0;

        static Snapshot take()
        {
            Snapshot s;
            s.own = ThreadCpu::of (getpid());
            for (int pid : ThreadCpu::children())
                s.engines[pid] = ThreadCpu::of (pid);
            s.childMs = ProcessCpu::childrenMs();
            return s;
        }
    };

    /** The engine's own render of the chord: its processor's blocks in real time on a thread of the host
        audio thread's priority, under the callback lock and skipped while it is suspended, as the engine's
        audio thread calls it; the notes are released at the end. */
    Side renderChord (MirvoTqAudioProcessor& synth, int blockSize, int warmUp, int periods, bool& realTime)
    {
        Side render;
        std::thread audio ([&]
        {
            realTime = becomeRealTime();
            juce::AudioBuffer<float> buffer (2, blockSize);
            const auto on = chordOn (false), off = chordOff();
            const auto block = [&] (const juce::MidiBuffer& events, bool record)
            {
                juce::MidiBuffer midi = events;
                const juce::ScopedLock callback (synth.getCallbackLock());
                if (! synth.isSuspended())
                    render.run (synth, buffer, midi, record);
            };
            paced (blockSize, warmUp + periods, [&] (int k) { block (k == 0 ? on : juce::MidiBuffer(), k >= warmUp); });
            block (off, false);
        });
        audio.join();
        return render;
    }

    /** Runs blocks for the warm-up and the measurement in real time on a host audio thread; the main thread
        runs the message loop meanwhile. */
    void runRealTime (benchmark::State& state, bool chord, double warmUpSeconds)
    {
        const int blockSize = (int) state.range (0);
        auto& rig = Rig::get();
        if (rig.problem.isNotEmpty())
        {
            state.SkipWithError (rig.problem.toRawUTF8());
            return;
        }
        if (chord && ! rig.sounding)
        {
            state.SkipWithError ("no sound from the engine");
            return;
        }
        const auto seconds = juce::SystemStats::getEnvironmentVariable ("MIRVO_BENCH_SECONDS", "15").getDoubleValue();
        const auto periods = (int) (seconds * rate / blockSize), warmUp = (int) (warmUpSeconds * rate / blockSize);

        // The render first, while the plug-ins rest, so that neither measurement competes with the other.
        Side render;
        bool renderRealTime = false;
        if (chord)
        {
            auto* synth = rig.synthFor (blockSize);
            if (synth == nullptr)
            {
                state.SkipWithError (("the engine's processor did not open the data folder: " + rig.synthProblem).toRawUTF8());
                return;
            }
            render = renderChord (*synth, blockSize, warmUp, periods, renderRealTime);
        }

        rig.prepare (blockSize);
        auto& bareExchange = rig.bareFor (blockSize);
        Side ours, peer, bare;
        std::atomic<bool> done { false }, realTime { false };
        std::atomic<int> audioTid { 0 };
        std::atomic<int> late { 0 };
        Snapshot before, after;

        for (auto _ : state)
        {
            std::thread audio ([&]
            {
                realTime = becomeRealTime();
                audioTid = (int) gettid();
                juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
                juce::MidiBuffer none, on = chordOn (false), off = chordOff();
                late = paced (blockSize, warmUp + periods, [&] (int k)
                {
                    const bool record = k >= warmUp;
                    if (k == warmUp)
                        before = Snapshot::take();
                    auto& midiOurs = chord && k == 0 ? on : none;
                    // The order alternates, so neither always runs first after the wake-up.
                    juce::MidiBuffer m1 = midiOurs, m2 = midiOurs;
                    if ((k & 1) == 0)
                    {
                        ours.run (*rig.shell, a, m1, record);
                        peer.run (*rig.peer, b, m2, record);
                    }
                    else
                    {
                        peer.run (*rig.peer, b, m2, record);
                        ours.run (*rig.shell, a, m1, record);
                    }
                    bare.runBare (bareExchange, record);
                });
                after = Snapshot::take();
                if (chord)
                {
                    juce::MidiBuffer m1 = off, m2 = off;
                    rig.shell->processBlock (a, m1);
                    rig.peer->processBlock (b, m2);
                }
                done = true;
                juce::MessageManager::callAsync ([] {});
            });
            // A host's message loop: it sleeps until a message or an event comes.
            while (! done)
                juce::dispatchNextMessageOnSystemQueue (false);
            audio.join();
        }

        // CPU and runs per thread over the measurement, by owner.
        const double ms = periods * blockSize / rate * 1000.0;
        double shellThreadsMs = 0, peerThreadsMs = 0, hostMessageMs = 0, engineMs = 0;
        std::printf ("\n%s at %d samples: per-thread CPU over %.1f s, %% of one core, and runs per second (load average %.1f), pipes in %s\n",
                     chord ? "HeldChord" : "Silence", blockSize, ms / 1000.0, [] { double l[1] {}; getloadavg (l, 1); return l[0]; }(),
                     MNamedPipe::getPipeDirectoryPath().toRawUTF8());
        const auto print = [&] (const char* owner, int tid, const ThreadCpu::Thread& t, const ThreadCpu::Thread* then)
        {
            const auto used = t.ms - (then != nullptr ? then->ms : 0.0);
            const auto runs = t.runs - (then != nullptr ? then->runs : 0.0);
            const auto waited = t.waitMs - (then != nullptr ? then->waitMs : 0.0);
            const auto faults = t.faults - (then != nullptr ? then->faults : 0.0);
            if (used > 0 || runs > 0)
                std::printf ("  %-28s %7d %-16s %6.2f %8.1f/s  ready but waiting %6.3f ms/s, %5.0f page faults, %s\n",
                             owner, tid, t.name.toRawUTF8(), used / ms * 100.0, runs / ms * 1000.0, waited / ms * 1000.0,
                             faults, t.policy == 1 ? "FIFO" : t.policy == 2 ? "RR" : "other");
            return used;
        };
        const auto earlier = [] (const std::map<int, ThreadCpu::Thread>& before, int tid) -> const ThreadCpu::Thread*
        {
            const auto it = before.find (tid);
            return it != before.end() ? &it->second : nullptr;
        };
        for (const auto& [tid, t] : after.own)
        {
            juce::String owner;
            if (tid == audioTid)
                owner = "host audio (both plug-ins)";
            else if (rig.peerThreads.count (tid) != 0)
                owner = "peer";
            else if (rig.hostThreads.count (tid) != 0)
                owner = tid == getpid() ? "host message" : "host";
            else
                owner = "shell";
            const auto used = print (owner.toRawUTF8(), tid, t, earlier (before.own, tid));
            if (owner == "peer")
                peerThreadsMs += used;
            else if (owner == "shell")
                shellThreadsMs += used;
            else if (owner == "host message")
                hostMessageMs += used;
        }
        double bareMs = bare.cpuMs;
        for (const auto& [pid, threads] : after.engines)
            for (const auto& [tid, t] : threads)
            {
                const bool isBare = pid == bareExchange.peerPid();
                if (rig.isBare (pid) && ! isBare)
                    continue;
                const auto used = print (isBare ? "bare exchange's process" : "engine", tid, t, earlier (before.engines[pid], tid));
                (isBare ? bareMs : engineMs) += used;
            }

        std::printf ("  output peaks: ours %.4f, peer %.4f\n", ours.peak, peer.peak);
        const double oursCpu = (ours.cpuMs + shellThreadsMs + engineMs) / ms * 100.0;
        const double peerCpu = (peer.cpuMs + peerThreadsMs) / ms * 100.0;
        std::printf ("  ours %.2f %% (processBlock %.2f, shell threads %.2f, engine %.2f), peer %.2f %% (processBlock %.2f,"
                     " threads %.2f): %.1fx\n", oursCpu, ours.cpuMs / ms * 100.0, shellThreadsMs / ms * 100.0,
                     engineMs / ms * 100.0, peerCpu, peer.cpuMs / ms * 100.0, peerThreadsMs / ms * 100.0,
                     oursCpu / std::max (1e-6, peerCpu));
        const double bareCpu = bareMs / ms * 100.0;
        std::printf ("  bare exchange: longest %.2f ms, p99 %.3f ms (peer: %.2f, %.3f), %.2f %% of a core (%.1fx the peer)\n",
                     bare.quantile (1.0), bare.quantile (0.99), peer.quantile (1.0), peer.quantile (0.99), bareCpu,
                     bareCpu / std::max (1e-6, peerCpu));
        std::printf ("  longest block (p99): ours %.3f ms (%.3f), peer %.3f ms (%.3f), bare exchange %.3f ms (%.3f);"
                     " one block lasts %.3f ms\n", ours.quantile (1.0), ours.quantile (0.99), peer.quantile (1.0),
                     peer.quantile (0.99), bare.quantile (1.0), bare.quantile (0.99), blockSize / rate * 1000.0);
        if (chord)
        {
            const auto fallbackBound = 1.2 * (bare.quantile (1.0) + render.quantile (1.0));
            std::printf ("  engine's own render in this process: longest %.3f ms, p99 %.3f ms, peak %.4f, real-time thread %s;"
                         " ours within 2x the peer's longest %s, within 1.2x (bare exchange + render) = %.3f ms %s\n",
                         render.quantile (1.0), render.quantile (0.99), render.peak, renderRealTime ? "yes" : "no",
                         ours.quantile (1.0) <= 2.0 * peer.quantile (1.0) ? "yes" : "no", fallbackBound,
                         ours.quantile (1.0) <= fallbackBound ? "yes" : "no");
            state.counters["render_max_ms"] = render.quantile (1.0);
            state.counters["render_p99_ms"] = render.quantile (0.99);
            state.counters["fallback_bound_ms"] = fallbackBound;
            state.counters["within_2x_peer"] = ours.quantile (1.0) <= 2.0 * peer.quantile (1.0) ? 1 : 0;
            state.counters["within_fallback"] = ours.quantile (1.0) <= fallbackBound ? 1 : 0;
        }
        rig.prepare (loadedBlockSize);
        state.counters["bare_max_ms"] = bare.quantile (1.0);
        state.counters["bare_p99_ms"] = bare.quantile (0.99);
        state.counters["bare_cpu_pct"] = bareCpu;
        state.counters["ours_max_ms"] = ours.quantile (1.0);
        state.counters["peer_max_ms"] = peer.quantile (1.0);
        state.counters["max_ratio"] = ours.quantile (1.0) / std::max (1e-6, peer.quantile (1.0));
        state.counters["ours_p99_ms"] = ours.quantile (0.99);
        state.counters["peer_p99_ms"] = peer.quantile (0.99);
        state.counters["p99_ratio"] = ours.quantile (0.99) / std::max (1e-6, peer.quantile (0.99));
        state.counters["ours_cpu_pct"] = oursCpu;
        state.counters["peer_cpu_pct"] = peerCpu;
        state.counters["cpu_ratio"] = oursCpu / std::max (1e-6, peerCpu);
        state.counters["host_msg_cpu_pct"] = hostMessageMs / ms * 100.0;
        state.counters["late_blocks"] = late.load();
        state.counters["audio_rt"] = realTime ? 1 : 0;
        state.counters["ours_peak"] = ours.peak;
        state.counters["peer_peak"] = peer.peak;
        if (chord && (ours.peak == 0 || peer.peak == 0))
            state.SkipWithError ("a plug-in stayed silent while notes were held");
    }

    /** Each plug-in's block once the shell's engine sleeps, blocks back to back on this thread (no real-time
        pacing, so the caches stay warm): what a silent block costs in the code itself. */
    void AsleepBlocks (benchmark::State& state)
    {
        auto& rig = Rig::get();
        if (rig.problem.isNotEmpty())
        {
            state.SkipWithError (rig.problem.toRawUTF8());
            return;
        }
        juce::AudioBuffer<float> ours (2, loadedBlockSize), peer (2, loadedBlockSize);
        const auto run = [] (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer none;
            buffer.clear();
            p.processBlock (buffer, none);
        };
        // The engine sleeps after 8 s of silent output: 9 s of blocks, a little faster than real time.
        for (int k = 0; k < (int) (9.0 * rate / loadedBlockSize); ++k)
        {
            run (*rig.shell, ours);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        constexpr int blocks = 20000;
        double oursMs = 0, peerMs = 0;
        for (auto _ : state)
        {
            const auto c0 = threadCpuMs();
            for (int k = 0; k < blocks; ++k)
                run (*rig.shell, ours);
            const auto c1 = threadCpuMs();
            for (int k = 0; k < blocks; ++k)
                run (*rig.peer, peer);
            const auto c2 = threadCpuMs();
            oursMs += c1 - c0;
            peerMs += c2 - c1;
        }
        const auto perBlock = 1000.0 / blocks / (double) state.iterations();
        state.counters["ours_us"] = oursMs * perBlock;
        state.counters["peer_us"] = peerMs * perBlock;
        state.counters["ratio"] = oursMs / std::max (1e-9, peerMs);
    }

    /** The shell's blocks in real time while its engine is killed, stopped and made to open error boxes. */
    void Faults (benchmark::State& state)
    {
        const int samples = (int) state.range (0);
        auto& rig = Rig::get();
        if (rig.problem.isNotEmpty() || ! rig.sounding)
        {
            state.SkipWithError (rig.problem.isNotEmpty() ? rig.problem.toRawUTF8() : "no sound from the engine");
            return;
        }
        rig.prepare (samples);

        const int kills = envInt ("MIRVO_BENCH_KILLS", 100), stops = envInt ("MIRVO_BENCH_STOPS", 20),
                  boxes = envInt ("MIRVO_BENCH_BOXES", 3);
        const double blockMs = samples / rate * 1000.0;
        const char* names[] = { "kills", "stops", "error boxes" };
        std::vector<double> phaseMs[3];
        std::atomic<int> phase { -1 };
        std::atomic<bool> done { false }, realTime { false };
        int restartsSeen = 0;

        for (auto _ : state)
        {
            std::thread audio ([&]
            {
                realTime = becomeRealTime();
                juce::AudioBuffer<float> a (2, samples);
                const auto chord = chordOn (true);
                const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                    std::chrono::duration<double> (samples / rate));
                auto next = std::chrono::steady_clock::now();
                for (int k = 0; ! done; ++k)
                {
                    std::this_thread::sleep_until (next);
                    // Struck again now and then: a restarted engine has no held notes, and must not sleep.
                    juce::MidiBuffer midi;
                    if (k % 100 == 0)
                        midi = chord;
                    a.clear();
                    const auto t0 = std::chrono::steady_clock::now();
                    rig.shell->processBlock (a, midi);
                    const auto t1 = std::chrono::steady_clock::now();
                    if (const int p = phase.load(); p >= 0)
                        phaseMs[p].push_back (std::chrono::duration<double, std::milli> (t1 - t0).count());
                    next += period;
                    if (t1 > next + 20 * period)
                        next = t1;   // after a long block the host goes on from now, as a sound card's clock does
                }
            });

            std::thread faults ([&]
            {
                std::mt19937 random (39);
                auto waitForEngine = [&] (int notPid)
                {
                    for (int i = 0; i < 3000; ++i)
                    {
                        const int pid = rig.enginePid();
                        if (pid > 0 && pid != notPid)
                            return pid;
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    }
                    return 0;
                };
                int pid = waitForEngine (0);
                std::this_thread::sleep_for (std::chrono::milliseconds (500));

                phase = 0;
                for (int i = 0; i < kills && pid > 0; ++i)
                {
                    ::kill (pid, SIGKILL);
                    pid = waitForEngine (pid);
                    ++restartsSeen;
                    std::this_thread::sleep_for (std::chrono::milliseconds (200 + (int) (random() % 400)));
                }

                // Each stop once the engine has played for a while; one that outlasts the watchdog is replaced.
                phase = 1;
                for (int i = 0; i < stops; ++i)
                {
                    pid = waitForEngine (0);
                    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
                    const auto stoppedMs = 200 + (stops > 1 ? 6800 * i / (stops - 1) : 0);
                    ::kill (pid, SIGSTOP);
                    std::this_thread::sleep_for (std::chrono::milliseconds (stoppedMs));
                    ::kill (pid, SIGCONT);
                }

                phase = 2;
                for (int i = 0; i < boxes; ++i)
                {
                    waitForEngine (0);
                    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
                    juce::MessageManager::callAsync ([&rig]
                    {
                        const juce::String unloadable ("not a state this engine can load");
                        rig.shell->setStateInformation (unloadable.toRawUTF8(), unloadable.length());
                    });
                    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
                }
                phase = -1;
                done = true;
                juce::MessageManager::callAsync ([] {});
            });

            while (! done)
                juce::dispatchNextMessageOnSystemQueue (false);
            audio.join();
            faults.join();
        }

        std::printf ("\nFaults at %d samples (one block %.3f ms, real-time audio thread %s, display %s):"
                     " %d kills, %d stops, %d error boxes\n", samples, blockMs, realTime ? "yes" : "no",
                     juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none").toRawUTF8(), kills, stops, boxes);
        for (int p = 0; p < 3; ++p)
        {
            auto& v = phaseMs[p];
            std::sort (v.begin(), v.end());
            const auto longest = v.empty() ? 0.0 : v.back();
            const auto p99 = v.empty() ? 0.0 : v[std::min (v.size() - 1, (size_t) ((double) v.size() * 0.99))];
            const auto over = [&] (double bound) { return (int) (v.end() - std::upper_bound (v.begin(), v.end(), bound)); };
            std::printf ("  %-12s %7zu blocks: longest %8.3f ms (%.2f blocks), p99 %.3f ms, over one block %d, over two %d\n",
                         names[p], v.size(), longest, longest / blockMs, p99, over (blockMs), over (2 * blockMs));
            const juce::String key (p == 0 ? "kills" : p == 1 ? "stops" : "boxes");
            state.counters[(key + "_max_ms").toStdString()] = longest;
            state.counters[(key + "_p99_ms").toStdString()] = p99;
            state.counters[(key + "_over2").toStdString()] = over (2 * blockMs);
        }
        state.counters["block_ms"] = blockMs;
        state.counters["restarts"] = restartsSeen;
        rig.prepare (loadedBlockSize);
    }

    void HeldChord (benchmark::State& state)   { runRealTime (state, true, 2.0); }
    void Silence (benchmark::State& state)     { runRealTime (state, false, 9.0); }

    BENCHMARK (HeldChord)->Arg (512)->Arg (128)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (Silence)->Arg (512)->Arg (128)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (Faults)->Arg (512)->Arg (128)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (AsleepBlocks)->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
}

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv))
        return 0;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Rig::instance().reset();   // the plug-ins go before the message manager
    return 0;
}

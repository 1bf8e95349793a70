// RealTimeHost: what the real-time host benchmarks share: the host's audio thread (real-time scheduling,
// blocks paced by the block period), the held chord they play, the pipes in a memory file system and the
// wait until a newly loaded shell sounds.
#pragma once

#include "bench/support/ProcessCpu.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"
#include "tests/support/ThreadCpu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace RealTimeHost
{
    constexpr double rate = 48000.0;
    constexpr int notes = 16;

    /** Real-time scheduling for this thread, as a host's audio thread has where the system grants it;
        false where it does not. */
    inline bool becomeRealTime()
    {
        sched_param param {};
        param.sched_priority = 70;
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
    }

    /** The held chord: 16 notes a minor third apart from note 36 at velocity 100, one sample apart; struck
        again, each is released first (in the first sample). */
    inline juce::MidiBuffer chordOn (bool releaseFirst)
    {
        juce::MidiBuffer midi;
        for (int n = 0; n < notes; ++n)
        {
            if (releaseFirst)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * n), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * n, (juce::uint8) 100), releaseFirst ? 1 : n);
        }
        return midi;
    }

    inline juce::MidiBuffer chordOff()
    {
        juce::MidiBuffer midi;
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * n), n);
        return midi;
    }

    /** Calls block (k) for k from 0 to count - 1, one call per period of blockSize samples, as a sound card's
        clock paces a host; returns how many calls ended after the next period had begun. */
    template <typename Block>
    int paced (int blockSize, int count, Block&& block)
    {
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (blockSize / rate));
        auto next = std::chrono::steady_clock::now();
        int late = 0;
        for (int k = 0; k < count; ++k)
        {
            std::this_thread::sleep_until (next);
            block (k);
            next += period;
            if (std::chrono::steady_clock::now() > next)
                ++late;
        }
        return late;
    }

    /** CPU time of the calling thread, in ms. */
    inline double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    inline int envInt (const char* name, int fallback)
    {
        return juce::SystemStats::getEnvironmentVariable (name, juce::String (fallback)).getIntValue();
    }

    /** A pipe folder of this run in a memory file system, as in a desktop session, whose runtime folder
        ($XDG_RUNTIME_DIR, the engine's default) is one: $XDG_RUNTIME_DIR, else /dev/shm; removed at the end.
        None where there is no such file system, or where MIRVO_BENCH_PIPES_ON_DISK=1 asks for the test's
        temporary folder (where each FIFO write also writes the FIFO's inode). Made after the ShellTestSetup,
        whose pipe folder it replaces. */
    struct MemoryPipeFolder
    {
        juce::File folder;
        std::unique_ptr<ScopedEnv> env;

        MemoryPipeFolder()
        {
            if (juce::SystemStats::getEnvironmentVariable ("MIRVO_BENCH_PIPES_ON_DISK", {}) == "1")
                return;
            auto base = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
            if (! base.startsWithChar ('/') && juce::File ("/dev/shm").isDirectory())
                base = "/dev/shm";
            if (base.isEmpty())
                return;
            folder = juce::File (base).getChildFile ("mirvo-bench-" + juce::String (getpid()));
            env = std::make_unique<ScopedEnv> ("MIRVO_PIPE_DIR", folder.getFullPathName().toRawUTF8());
        }
        ~MemoryPipeFolder()
        {
            env.reset();
            if (folder != juce::File())
                folder.deleteRecursively();
        }
    };

    /** Starts the host's timer thread (once the message loop runs), so that when it is made before the host's
        threads are listed, the thread, which serves the timers of the host's plug-in wrappers, counts as the
        host's. */
    struct HostTimer : juce::Timer
    {
        HostTimer()                   { startTimer (60000); }
        ~HostTimer() override         { stopTimer(); }
        void timerCallback() override {}
    };

    /** Plays a probe note on a newly loaded shell until it is heard (a note sent while the engine loads its
        state is lost), then waits until the engines are quiet (the start's parameter-name refresh runs too): less than 5 ms of
        CPU per engine in 200 ms.
        False when it stayed silent for a minute. */
    inline bool untilSounding (juce::AudioPluginInstance& shell, int blockSize)
    {
        int block = 0;
        const bool sounding = ShellTestSetup::waitFor ([&] {
            juce::MidiBuffer midi;
            if (block++ % 30 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            return ShellHost::process (shell, blockSize, 0.0f, midi).getMagnitude (0, blockSize) > 1.0e-3f;
        }, 60000);
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        ShellHost::process (shell, blockSize, 0.0f, off);
        const auto quietMs = 5.0 * juce::jmax (1, ThreadCpu::children().size());
        for (int i = 0; i < 600; ++i)
        {
            const auto before = ProcessCpu::childrenMs();
            ShellTestSetup::pump (200);
            if (ProcessCpu::childrenMs() - before < quietMs)
                break;
        }
        return sounding;
    }
}

// Round trip of one block through the shell (loaded as a VST3 by the framework's hosting), the audio pipe and
// an engine, beside a bare FIFO ping-pong of the same byte counts in the same run.
// Counters: median and 99th percentile in microseconds, and the median's share of the block's real-time
// budget at 48 kHz.
#include "MNamedPipe.h"
#include "ScopedEnv.h"
#include "ShellHost.h"
#include "ShellTestSetup.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <thread>

namespace
{
    constexpr double rate = 48000.0;
    // Block message: header 2+2+2 changes, 2+1+1, audio, 2 MIDI, 88 position; reply: 2 MIDI, audio, 2+2+2+2.
    size_t requestBytes (int n)   { return 5 + 4 + 6 + 4 + (size_t) n * 8 + 2 + 88; }
    size_t replyBytes (int n)     { return 1 + 4 + 2 + (size_t) n * 8 + 8; }

    void report (benchmark::State& state, std::vector<double>& us, int n)
    {
        std::sort (us.begin(), us.end());
        if (us.empty())
            return;
        const double median = us[us.size() / 2];
        const double p99 = us[std::min (us.size() - 1, (size_t) ((double) us.size() * 0.99))];
        state.counters["median_us"] = median;
        state.counters["p99_us"] = p99;
        state.counters["budget_share"] = median / ((double) n / rate * 1.0e6);
    }

    ShellTestSetup::Options rigOptions()
    {
        ShellTestSetup::Options options;
        options.engineProgram = juce::File (MIRVO_BENCH_ENGINE_PATH);
        options.engineLog = false;
        return options;
    }

    /** One temporary data folder with the engine, for the whole run. */
    struct Rig
    {
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce { std::make_unique<juce::ScopedJuceInitialiser_GUI>() };
        ShellTestSetup setup { rigOptions() };
        std::unique_ptr<juce::AudioPluginInstance> shell;
        bool linked = false;

        Rig()
        {
            juce::String error;
            shell = ShellHost::load (ShellHost::Format::vst3, rate, 4096, error);
            if (shell == nullptr)
                return;

            linked = setup.waitForHandOff();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
            for (int i = 0; i < 100; ++i)
                ShellHost::process (*shell, 64, 0.2f);
        }

        static Rig& get()   { static Rig rig; return rig; }
    };
}

static void ShellRoundTrip (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto& rig = Rig::get();
    if (rig.shell == nullptr || ! rig.linked)
    {
        state.SkipWithError ("shell did not load or link");
        return;
    }

    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    std::vector<double> us;
    us.reserve (100000);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, 0.25f * (float) ((i % 7) - 3) / 3.0f);

        const auto t0 = juce::Time::getHighResolutionTicks();
        rig.shell->processBlock (buffer, midi);
        const auto t1 = juce::Time::getHighResolutionTicks();
        us.push_back (juce::Time::highResolutionTicksToSeconds (t1 - t0) * 1.0e6);
    }

    report (state, us, n);
}

static void BareFifoPingPong (benchmark::State& state)
{
    const int n = (int) state.range (0);
    TempFolder temp;
    ScopedEnv pipeDir ("MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8());

    const auto name = "bench" + juce::String (juce::Time::getHighResolutionTicks());
    MNamedPipe shellEnd, engineEnd;
    if (! shellEnd.createNewPipe (name) || ! engineEnd.openExisting (name))
    {
        state.SkipWithError ("no pipe");
        return;
    }

    const auto request = requestBytes (n), reply = replyBytes (n);
    std::atomic<bool> stop { false };

    auto moveAll = [] (MNamedPipe& p, bool write, std::vector<uint8_t>& b)
    {
        size_t done = 0;
        while (done < b.size())
        {
            const int r = write ? p.write (b.data() + done, (int) (b.size() - done), 1000)
                                : p.read (b.data() + done, (int) (b.size() - done), 1000);
            if (r < 0)
                return false;
            done += (size_t) r;
        }
        return true;
    };

    std::thread peer ([&]
    {
        std::vector<uint8_t> in (request), out (reply);
        while (! stop && moveAll (engineEnd, false, in))
            if (! moveAll (engineEnd, true, out))
                break;
    });

    std::vector<uint8_t> out (request), in (reply);
    std::vector<double> us;
    us.reserve (100000);

    for (auto _ : state)
    {
        const auto t0 = juce::Time::getHighResolutionTicks();
        moveAll (shellEnd, true, out);
        moveAll (shellEnd, false, in);
        const auto t1 = juce::Time::getHighResolutionTicks();
        us.push_back (juce::Time::highResolutionTicksToSeconds (t1 - t0) * 1.0e6);
    }

    stop = true;
    shellEnd.close();
    engineEnd.close();
    peer.join();
    report (state, us, n);
}

BENCHMARK (BareFifoPingPong)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Arg (4096)->MinTime (0.5)->UseRealTime();
BENCHMARK (ShellRoundTrip)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Arg (4096)->MinTime (0.5)->UseRealTime();

BENCHMARK_MAIN();

// Round trip of one block through the proxy instance, the stream pipe and the real bridge program hosting a
// trivial VST3 (the rate probe, so the link's cost shows rather than a plug-in's), beside the bare
// reference in the same run: a second process answering the same byte counts on a FIFO pair with plain
// blocking read()/write(). Stereo blocks of 4, 64, 128 and 512 samples. Counters: p50, p99 and max in
// microseconds. The bridge is a GUI program: run under a display (xvfb-run -a).
#include "bench/support/BareFifoPingPong.h"
#include "bench/support/LatencyRecorder.h"
#include "bridge/link/BridgeAudio.h"
#include "bridge/link/BridgeParamChange.h"
#include "plugins/proxy/PipedPluginFormat.h"
#include "plugins/proxy/PipedPluginInstance.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
    constexpr int channels = 2;

    // 'M' without changes or MIDI: type, count, samples, channels, audio flag, audio, MIDI size, position.
    size_t requestBytes (int n)   { return 1 + 2 + 2 + 1 + 1 + BridgeAudio::wireSize (channels, n) + 2 + 17; }
    size_t replyBytes (int n)     { return BridgeAudio::wireSize (channels, n) + BridgeChangeList::wireSize (0); }

    /** One data folder with the bridge, and one proxy on the probe, for the whole run. */
    struct Rig
    {
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        std::unique_ptr<PipedPluginInstance> proxy;

        Rig()
        {
            const auto bridge = (temp / "data").getChildFile ("Bridge").getChildFile ("MirvoEngineBridge64_na");
            bridge.getParentDirectory().createDirectory();
            juce::File (MIRVO_BENCH_BRIDGE_PATH).copyFileTo (bridge);
            bridge.setExecutePermission (true);

            juce::VST3PluginFormat vst3;
            juce::OwnedArray<juce::PluginDescription> types;
            vst3.findAllTypesForFile (types, MIRVO_BENCH_PROBE_VST3);
            if (types.isEmpty())
                return;

            PipedPluginFormat format ("Piped", {}, (temp / "data").getFullPathName() + "/", false, false, nullptr);
            juce::PluginDescription d;
            d.fileOrIdentifier = juce::String (MIRVO_BENCH_PROBE_VST3) + ".64bits";
            d.uniqueId = types[0]->deprecatedUid;
            auto instance = format.createInstanceFromDescription (d, 48000.0, 512);
            proxy.reset (dynamic_cast<PipedPluginInstance*> (instance.release()));
            if (proxy == nullptr || ! proxy->isBridgeRunning())
                proxy.reset();
        }
    };

    Rig& rig()
    {
        static Rig r;
        return r;
    }

    void ProxyRoundTrip (benchmark::State& state)
    {
        auto& r = rig();
        if (r.proxy == nullptr)
        {
            state.SkipWithError ("no bridge (a display is needed)");
            return;
        }

        const int n = (int) state.range (0);
        r.proxy->prepareToPlay (48000.0, n);
        juce::AudioBuffer<float> buffer (channels, n);
        juce::MidiBuffer midi;
        LatencyRecorder latency;
        for (int i = 0; i < 100; ++i)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);   // not silent, so the audio travels both ways
            r.proxy->processBlock (buffer, midi);
        }

        for (auto _ : state)
        {
            buffer.setSample (0, 0, 0.5f);
            latency.start();
            r.proxy->processBlock (buffer, midi);
            latency.stop();
        }
        if (! r.proxy->isBridgeRunning())
            state.SkipWithError ("the bridge ended");
        latency.report (state);
    }

    void BareFifo (benchmark::State& state)
    {
        const int n = (int) state.range (0);
        BareFifoPingPong::measure (state, requestBytes (n), replyBytes (n));
    }
}

BENCHMARK (ProxyRoundTrip)->Arg (4)->Arg (64)->Arg (128)->Arg (512)->UseRealTime();
BENCHMARK (BareFifo)->Arg (4)->Arg (64)->Arg (128)->Arg (512)->UseRealTime();

int main (int argc, char** argv)
{
    if (BareFifoPingPong::runPeerIfAsked (argc, argv))
        return 0;

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rig().proxy.reset();
    benchmark::Shutdown();
    return 0;
}

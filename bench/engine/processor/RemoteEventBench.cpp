// Remote events (MIDI controllers driving parameters) with 10, 1000 and 67764 map entries: the map's own
// per-code lookup against the plain walk over every entry in the same run, and whole 64-sample blocks of the
// processor carrying 64 controller events against the same blocks without events.
#include "bench/engine/BenchDataFolder.h"
#include "engine/processor/MRemoteMap.h"
#include "engine/processor/MirvoTqAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    /** Entry i of n: a parameter spread over the whole list, the codes taking turns (every controller, the
        aftertouch and the wheel). */
    int codeOf (int i)        { const int b = i % MRemoteMap::numCodes; return b < 128 ? b : b == 128 ? 200 : 400; }
    int parameterOf (int i, int n)   { return (int) ((long long) i * MParameterLayout::total / n); }

    std::vector<RemoteMapEntry> entriesFor (int n)
    {
        std::vector<RemoteMapEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back ({ codeOf (i), parameterOf (i, n) });
        return entries;
    }

    void mapLookup (benchmark::State& state)
    {
        const int n = (int) state.range (0);
        const auto entries = entriesFor (n);
        std::vector<int> codes (MParameterLayout::total, -1);
        for (const auto& e : entries)
            codes[(size_t) e.parameterIndex] = e.code;
        MRemoteMap map;
        map.rebuild ((int) codes.size(), [&] (int i) { return codes[(size_t) i]; });

        long long visited = 0;
        int event = 0;
        for (auto _ : state)
        {
            map.forEachParameter (codeOf (event++), [&] (int i) { visited += i; });
            benchmark::DoNotOptimize (visited);
        }
        state.SetItemsProcessed (state.iterations());
        state.counters["entries"] = map.size();
    }

    void linearWalkReference (benchmark::State& state)
    {
        const auto entries = entriesFor ((int) state.range (0));
        long long visited = 0;
        int event = 0;
        for (auto _ : state)
        {
            const int code = codeOf (event++);
            for (const auto& e : entries)
                if (e.code == code)
                    visited += e.parameterIndex;
            benchmark::DoNotOptimize (visited);
        }
        state.SetItemsProcessed (state.iterations());
        state.counters["entries"] = (double) entries.size();
    }

    void processorBlocks (benchmark::State& state, bool withEvents)
    {
        BenchDataFolder folder;
        if (folder.files->folder.isRefused())
        {
            state.SkipWithError (folder.files->folder.getErrorMessage().toRawUTF8());
            return;
        }
        auto processor = MirvoTqAudioProcessor::createProcessor();
        const int n = (int) state.range (0);
        // Controllers only, no program or data controllers; the zone parameters (which would move the channel
        // filter and the voice mode) get codes no event sends.
        for (int i = 0; i < n; ++i)
        {
            const int index = parameterOf (i, n);
            const bool zoneParameter = MParameterLayout::locate (index).kind == MParameterLayout::Kind::zone;
            processor->getMirvoParameter (index)->remoteCC = zoneParameter ? 0 : 20 + i % 40;
        }
        processor->rebuildMidiRemoteMap();
        processor->prepareToPlay (48000.0, 64);

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor->processBlock (buffer, midi);
        midi.clear();
        if (withEvents)
            for (int s = 0; s < 64; ++s)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + s % 40, s), s);

        for (auto _ : state)
        {
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * (withEvents ? 64 : 0));
        state.counters["entries"] = processor->getRemoteMap().size();
    }

    void blocksWithEvents (benchmark::State& state)     { processorBlocks (state, true); }
    void blocksWithoutEvents (benchmark::State& state)  { processorBlocks (state, false); }
}

BENCHMARK (mapLookup)->Arg (10)->Arg (1000)->Arg (67764);
BENCHMARK (linearWalkReference)->Arg (10)->Arg (1000)->Arg (67764);
BENCHMARK (blocksWithEvents)->Arg (10)->Arg (1000)->Arg (67764)->Unit (benchmark::kMicrosecond);
BENCHMARK (blocksWithoutEvents)->Arg (10)->Unit (benchmark::kMicrosecond);

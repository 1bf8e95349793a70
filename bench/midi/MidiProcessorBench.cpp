// Cost of one process call per processor, for 64- and 512-sample blocks with 0, 16 and 256 events, beside the
// base processor (which leaves the buffer alone), so the harness's own refill of the buffer shows as the floor.
// A 64-sample block at 48 kHz lasts 1333 us: every processor should stay far below 1 % of that (13 us).
#include "midi/MMIDIProcessor_NoteDelay.h"
#include "midi/MidiProcessorFactory.h"
#include "midi/StateBytes.h"

#include <benchmark/benchmark.h>

namespace
{
/** Note-ons each followed by its note-off, with a controller after every third pair, spread over the block. */
juce::MidiBuffer events (int count, int numSamples)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        const int position = i * numSamples / juce::jmax (1, count);
        const int slot = i % 7;
        const int note = 24 + ((i / 7) * 3 + slot / 2) % 60;
        if (slot == 6)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), position);
        else if (slot % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
        else
            midi.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), position);
    }
    return midi;
}

juce::MemoryBlock doubles (std::initializer_list<double> values, size_t extra = 0)
{
    juce::MemoryBlock b (values.size() * 8 + extra, true);
    size_t i = 0;
    for (double v : values)
        StateBytes::writeDouble (static_cast<uint8_t*> (b.getData()) + 8 * i++, v);
    return b;
}

/** Settings that make each processor do its work rather than learn or block everything. */
juce::MemoryBlock workingState (const juce::String& name)
{
    if (name == "Chords & Strum")
    {
        auto b = doubles ({ 36, 48, 0, 0, 0, 10, 0.8, 2, 1, 0 }, 4 + 4 + 12);
        auto* tail = static_cast<uint8_t*> (b.getData()) + 80;
        const int32_t chord[] = { 1, 3, 60, 64, 67 };
        for (int i = 0; i < 5; ++i)
            StateBytes::writeInt32 (tail + 4 * i, chord[i]);
        return b;
    }
    if (name == "Crossfader")      return doubles ({ 2, 3, 1, 0.8 });
    if (name == "KeyNote Switch")  return doubles ({ 24, 35, 1, 0, 0 });
    // One echo each: with feedback, 16 notes every block would keep the pending list at its bound, which the
    // benchmark below with 1000 pending echoes covers.
    if (name == "Note Delay")      return doubles ({ 100, 0, 0, 1 });
    if (name == "Round Robin")     return doubles ({ 1, 2, 0 });
    if (name == "Sticky Keys")     return doubles ({ 1, 20, 127 });
    if (name == "Transpose")       return doubles ({ 5, 0 });
    return {};
}

void runBlocks (benchmark::State& state, MMIDIProcessor& p, int numEvents, int numSamples)
{
    const auto source = events (numEvents, numSamples);
    juce::MidiBuffer work;
    work.ensureSize ((size_t) source.data.size());
    juce::AudioBuffer<float> control (1, numSamples);
    for (auto _ : state)
    {
        // The buffer's own bytes, copied: JUCE's addEvents costs n^2 and would hide what is measured.
        work.data.clearQuick();
        work.data.addArray (source.data);
        p.process (work, numSamples, &control);
        benchmark::DoNotOptimize (work.data.getRawDataPointer());
    }
}

void processBlock (benchmark::State& state, const char* name)
{
    std::unique_ptr<MMIDIProcessor> p;
    createMidiProcessor (name, p, 0);
    auto settings = workingState (name);
    p->setState (settings.getData(), (int) settings.getSize());
    p->setSampleRate (48000);
    runBlocks (state, *p, (int) state.range (1), (int) state.range (0));
}

void baseProcessorFloor (benchmark::State& state)
{
    MMIDIProcessor p;
    runBlocks (state, p, (int) state.range (1), (int) state.range (0));
}

/** 1000 echoes pending, one due every 48000 samples at most: what the delay pays per block to keep them. */
void noteDelayWithPendingEchoes (benchmark::State& state)
{
    MMIDIProcessor_NoteDelay p;
    auto settings = doubles ({ 1000, 100, 0, 0 });
    p.setState (settings.getData(), (int) settings.getSize());
    p.setSampleRate (48000);
    juce::MidiBuffer first;
    for (int i = 0; i < 1000; ++i)
        first.addEvent (juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) 100), i % 64);
    p.process (first, 64, nullptr);
    const int numSamples = (int) state.range (0);
    juce::MidiBuffer work;
    for (auto _ : state)
    {
        work.clear();
        p.process (work, numSamples, nullptr);
    }
    state.counters["pending"] = (double) p.getNumPending();
}

void blockArgs (benchmark::internal::Benchmark* b)
{
    for (int samples : { 64, 512 })
        for (int count : { 0, 16, 256 })
            b->Args ({ samples, count });
    b->ArgNames ({ "samples", "events" });
}
}

BENCHMARK (baseProcessorFloor)->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, chords, "Chords & Strum")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, crossfader, "Crossfader")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, keyNoteSwitch, "KeyNote Switch")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, keyVelSplit, "Key Vel Split")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, noteDelay, "Note Delay")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, roundRobin, "Round Robin")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, stickyKeys, "Sticky Keys")->Apply (blockArgs);
BENCHMARK_CAPTURE (processBlock, transpose, "Transpose")->Apply (blockArgs);
BENCHMARK (noteDelayWithPendingEchoes)->Arg (64)->Arg (512)->ArgName ("samples");

BENCHMARK_MAIN();

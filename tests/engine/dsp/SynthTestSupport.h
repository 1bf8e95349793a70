#pragma once

#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/ScopedFlushDenormals.h"
#include "engine/dsp/SynthCore.h"
#include "engine/dsp/VoiceRenderer.h"
#include "engine/dsp/WaveformRecord.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

/** A headless zone 0 with its layers and waveforms, played the way the processor's block plays it: the zone
    prepared at every block start, then the block rendered through the core's block entry. Waveform 0 is a
    sine, 1 a rising ramp from -1 to 1. */
struct SynthHarness
{
    static constexpr int blockSize = 64;

    /** An event of a script: its sample counts from the harness's first sample. */
    using Event = BlockEvent;
    static Event on (int sample, int note, int velocity = 100, int channel = 1)
    {
        return { sample, { MMidiEvent::noteOn, channel, note, velocity } };
    }
    static Event off (int sample, int note, int channel = 1)
    {
        return { sample, { MMidiEvent::noteOff, channel, note, 0 } };
    }
    /** A wheel move on channel 1 to a 14-bit value (any int: the core clamps it). */
    static Event wheel (int sample, int value)
    {
        return { sample, { MMidiEvent::pitchWheel, 1, value & 127, value >> 7 } };
    }

    /** The normalized value of whole step k of a number parameter with this range. */
    static float step (int k, int minimum, int maximum)   { return (float) (k - minimum) / (float) (maximum - minimum); }
    /** "M.Mode" for a voice count of 1, 4, 8, 16, 24 or 32. */
    static float voiceMode (int voices)
    {
        const int index = voices == 1 ? 0 : voices == 4 ? 1 : voices == 8 ? 2 : voices == 16 ? 3 : voices == 24 ? 4 : 5;
        return (float) index / 5.0f;
    }

    std::unique_ptr<SynthCore> core = std::make_unique<SynthCore>();
    float values[SynthCore::numZoneValues] {};
    std::vector<std::unique_ptr<LayerRecord>> layers;
    std::vector<LayerRecord*> layerPointers;
    std::unique_ptr<WaveformRecord[]> waves { new WaveformRecord[LayerRecord::wavesPerZone] };
    float aFrequency = 440.0f;
    std::vector<float> left, right;
    int position = 0;   // samples rendered so far

    explicit SynthHarness (DspCpu::Width width = DspCpu::Width::sse2, double sampleRate = 44100.0, int layerCount = 1)
    {
        core->width = width;
        core->sampleRate = sampleRate;
        for (int i = 0; i < WaveformRecord::cycleLength; ++i)
        {
            waves[0].samples[i] = (float) std::sin (2.0 * M_PI * i / WaveformRecord::cycleLength);
            waves[1].samples[i] = -1.0f + 2.0f * (float) i / (float) WaveformRecord::cycleLength;
        }
        waves[0].copyGuardSamples();
        waves[1].copyGuardSamples();

        using Z = SynthCore;
        values[Z::volumeValue] = 1.0f;
        values[Z::panValue] = 0.5f;
        values[Z::voiceModeValue] = voiceMode (8);
        values[Z::qualityValue] = 0.0f;                 // 8 sub-samples keeps the suite quick
        values[Z::bendRangeValue] = step (12, 0, 48);
        values[Z::octaveValue] = step (0, -6, 6);
        values[Z::tuneValue] = step (0, -12, 12);
        values[Z::fineValue] = 0.5f;
        for (int env : { Z::amplitudeEnvelope, Z::filterEnvelope, Z::pitchEnvelope })
        {
            values[env + Z::envSustain] = 1.0f;
            values[env + Z::envRelease] = 0.2f;
        }
        values[Z::filterFreqValue] = 1.0f;
        values[Z::filterEnvelopeValue] = 0.5f;
        values[Z::autoGlideValue] = 1.0f;
        for (int l = 0; l < layerCount; ++l)
            addLayer (true);
        bind();
    }

    SynthHarness (const SynthHarness&) = delete;   // the core points into it
    SynthHarness& operator= (const SynthHarness&) = delete;

    LayerRecord& addLayer (bool isStatic)
    {
        layers.push_back (std::make_unique<LayerRecord>());
        layers.back()->kindFlag = isStatic ? 1 : 0;
        layerPointers.push_back (layers.back().get());
        return *layers.back();
    }

    void bind()
    {
        core->bindZone (0, layerPointers.data(), (int) layerPointers.size(), &aFrequency, waves.get());
        core->prepareZone (0, values, layerPointers.data(), (int) layerPointers.size());
    }

    EnvelopeBank& amplitude()                       { return core->amplitudeBanks[0]; }
    VoiceRenderer& renderer (int layer = 0, int r = 0)   { return *layers[(size_t) layer]->renderers[r]; }

    /** Renders `samples` more samples; an event plays at its sample, counted from the harness's first sample,
        so one script can be played in several runs with checks between them. A script needs no order: events
        of one sample play in the order the script lists them. */
    void play (const std::vector<Event>& script, int samples)
    {
        const int start = position, end = start + samples;
        left.resize ((size_t) end, 0.0f);
        right.resize ((size_t) end, 0.0f);

        std::vector<Event> due;
        for (const auto& e : script)
            if (e.sample >= start && e.sample < end)
                due.push_back (e);
        const auto earlier = [] (const Event& a, const Event& b) { return a.sample < b.sample; };
        std::stable_sort (due.begin(), due.end(), earlier);

        ScopedFlushDenormals noDenormals;
        size_t next = 0;
        for (int from = start; from < end;)
        {
            // Up to the next block start, where the processor prepares the zone again.
            const int to = std::min (end, (from / blockSize + 1) * blockSize);
            if (from % blockSize == 0)
                core->prepareZone (0, values, layerPointers.data(), (int) layerPointers.size());
            const size_t first = next;
            for (; next < due.size() && due[next].sample < to; ++next)
                due[next].sample -= from;
            float* const l = left.data() + from;
            float* const r = right.data() + from;
            float* const lefts[SynthCore::numZones] = { l, l, l, l };
            float* const rights[SynthCore::numZones] = { r, r, r, r };
            core->renderBlock (due.data() + first, (int) (next - first), lefts, rights, to - from);
            from = to;
        }
        position = end;
    }
    void run (int samples)   { play ({}, samples); }

    /** The frequency of the left channel from its rising zero crossings in [from, to), interpolated. */
    double measuredFrequency (int from, int to) const
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = from + 1; i < to; ++i)
        {
            const float a = left[(size_t) i - 1], b = left[(size_t) i];
            if (a < 0.0f && b >= 0.0f)
            {
                const double t = (i - 1) + (double) a / (double) (a - b);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        return crossings < 2 ? 0.0 : (crossings - 1) * core->sampleRate / (last - first);
    }

    /** The widths this machine runs: scalar and SSE2 always, AVX with FMA when present. */
    static std::vector<DspCpu::Width> widths()
    {
        std::vector<DspCpu::Width> w { DspCpu::Width::scalar, DspCpu::Width::sse2 };
        if (DspCpu::detectLevel() >= DspCpu::avx)
            w.push_back (DspCpu::Width::avx);
        return w;
    }
};

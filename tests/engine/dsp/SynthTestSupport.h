#pragma once

#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/ScopedFlushDenormals.h"
#include "engine/dsp/SynthCore.h"
#include "engine/dsp/VoiceRenderer.h"
#include "engine/dsp/WaveformRecord.h"

#include <cmath>
#include <memory>
#include <vector>

/** A headless zone 0 with its layers and waveforms, played the way the processor's block plays it: the zone
    prepared at every block start, then per sample the events of that sample, the deferred notes, the bend
    smoothing and the zone sample. Waveform 0 is a sine, 1 a rising ramp from -1 to 1. */
struct SynthHarness
{
    static constexpr int blockSize = 64;

    struct Event
    {
        enum Kind { note, wheel };
        int sample;
        Kind kind;
        VoiceEvent message;
        int wheelValue;
    };
    static Event on (int sample, int note, int velocity = 100, int channel = 1)
    {
        return { sample, Event::note, VoiceEvent::makeNoteOn (channel, note, velocity), 0 };
    }
    static Event off (int sample, int note, int channel = 1)
    {
        return { sample, Event::note, VoiceEvent::makeNoteOff (channel, note, 0), 0 };
    }
    static Event wheel (int sample, int value)   { return { sample, Event::wheel, {}, value }; }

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
        so one script can be played in several runs with checks between them. */
    void play (const std::vector<Event>& script, int samples)
    {
        const int start = position;
        left.resize ((size_t) (start + samples), 0.0f);
        right.resize ((size_t) (start + samples), 0.0f);
        for (int s = start; s < start + samples; ++s)
        {
            ScopedFlushDenormals noDenormals;
            if (s % blockSize == 0)
                core->prepareZone (0, values, layerPointers.data(), (int) layerPointers.size());
            for (const auto& e : script)
            {
                if (e.sample != s)
                    continue;
                if (e.kind == Event::wheel)
                {
                    if (core->zoneTakesChannel (0, 1))
                        core->setPitchWheel (e.wheelValue);
                }
                else
                    core->handleNoteEvent (e.message);
            }
            core->startDeferredNotes();
            core->smoothBend();
            if (core->isZoneActive (0))
                core->renderZoneSample (0, left.data(), right.data(), s);
        }
        position = start + samples;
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

#pragma once

// A zone voice engine with one renderer and the zone values it points at, waveform fixtures and the kernel
// widths this machine runs, for the renderer, decimator and voice engine tests.
#include "engine/dsp/DspCpu.h"
#include "engine/dsp/VoiceRenderer.h"
#include "engine/dsp/WaveformRecord.h"
#include "engine/dsp/ZoneVoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace RendererTest
{
    // The voice counts of "M.Mode" and the sub-sample counts of "Quality".
    constexpr int voiceCounts[] = { 1, 4, 8, 16, 24, 32 };
    constexpr int oversamplingFactors[] = { 8, 16, 32, 64 };

    inline std::vector<DspCpu::Width> vectorWidths()
    {
        std::vector<DspCpu::Width> widths { DspCpu::Width::sse2 };
        if (DspCpu::detectLevel() >= DspCpu::avx)
            widths.push_back (DspCpu::Width::avx);
        return widths;
    }

    inline std::vector<DspCpu::Width> allWidths()
    {
        auto widths = vectorWidths();
        widths.insert (widths.begin(), DspCpu::Width::scalar);
        return widths;
    }

    inline DspCpu::Width bestWidth()
    {
        return DspCpu::detectLevel() >= DspCpu::avx ? DspCpu::Width::avx : DspCpu::Width::sse2;
    }

    /** A measured number in the test report (--gtest_output), so the runs show what the tolerances hold. */
    inline void recordNumber (const char* name, double value)
    {
        char text[32];
        std::snprintf (text, sizeof text, "%.3g", value);
        ::testing::Test::RecordProperty (name, text);
    }

    inline const char* widthName (DspCpu::Width w)
    {
        return w == DspCpu::Width::avx ? "avx" : w == DspCpu::Width::sse2 ? "sse2" : "scalar";
    }

    /** One cycle of a sine over the 1200 positions, guards repeated. */
    inline std::unique_ptr<WaveformRecord> sineWave()
    {
        auto w = std::make_unique<WaveformRecord>();
        for (int k = 0; k < WaveformRecord::cycleLength; ++k)
            w->samples[k] = (float) std::sin (2.0 * M_PI * k / WaveformRecord::cycleLength);
        w->copyGuardSamples();
        return w;
    }

    /** samples[k] = k over the whole record: Hermite reads it exactly, so the value at phase p is p + 1. */
    inline std::unique_ptr<WaveformRecord> rampWave()
    {
        auto w = std::make_unique<WaveformRecord>();
        for (int k = 0; k < WaveformRecord::numSamples; ++k)
            w->samples[k] = (float) k;
        return w;
    }

    /** The zone values a renderer reads, an engine pointing at them and one renderer of that engine. */
    struct Rig
    {
        Rig (float sampleRate = 44100.0f, int oversampling = 8, int voices = 32)
        {
            renderer = engine.addRenderer();
            renderer->aFrequency = &aFrequency;
            renderer->pitchEnvelopeAmount = &pitchEnvelope;
            engine.update (sampleRate, voices, &fine, &bendRange, &glide, &bend, quality);
            engine.oversampling = oversampling;
        }

        /** Starts lane with a note at full gain, centred, from phase 0 (or the given start phase). */
        void start (int lane, int noteNumber, const float* wave, float startPhase = 0.0f)
        {
            renderer->startVoice (lane, VoiceEvent::makeNoteOn (1, noteNumber, 100), 1.0f, 0.5f,
                                  wave, 0.5f, startPhase, true, 0.5f);
        }

        ZoneVoiceEngine engine;
        VoiceRenderer* renderer = nullptr;
        float aFrequency = 440.0f;
        float pitchEnvelope = 0.5f;   // "L.PEnv" none
        float fine = 0.5f;            // "M.Fine" none
        float bendRange = 0.25f;      // "Pitch Bend" 12 semitones
        float bend = 0.0f;            // the smoothed wheel
        float glide = 0.0f;
        float quality = 0.0f;
    };

    /** Seeded random renderer lanes: phases across the cycle, increments up to the 1200 cap, gains, random
        waveforms per lane and a stepping crossfade. */
    struct RandomLanes
    {
        explicit RandomLanes (std::uint32_t seed) : random (seed)
        {
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            for (auto& w : waves)
            {
                for (int k = 0; k < WaveformRecord::cycleLength; ++k)
                    w.samples[k] = sample (random);
                w.copyGuardSamples();
            }
        }

        void fill (VoiceRenderer& r)
        {
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            const float edges[] = { 0.0f, 1199.999f, 1200.0f, 600.0f, 1.0e-4f };
            for (int i = 0; i < VoiceRenderer::numLanes; ++i)
            {
                r.wave[i] = waves[(size_t) i % waves.size()].samples;
                r.phase[i] = unit (random) * 1199.99f;
                r.phaseCarry[i] = 0.0f;
                const float scale = unit (random) < 0.5f ? 4.0f : 1200.0f;
                r.currentIncrement[i] = i < 5 ? edges[i] : unit (random) * scale;
                r.targetIncrement[i] = unit (random) * scale;
                r.voiceGain[i] = unit (random);
                r.crossfadeGain[i] = unit (random);
                r.crossfadeStep[i] = (unit (random) - 0.5f) * 0.3f;
                r.leftGain[i] = unit (random);
                r.rightGain[i] = unit (random);
            }
            r.crossfadeActive = unit (random) < 0.7f;
        }

        std::mt19937 random;
        std::vector<WaveformRecord> waves = std::vector<WaveformRecord> (5);
    };
}

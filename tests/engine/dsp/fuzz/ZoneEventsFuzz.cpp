// Notes, wheel moves, panics and value changes, as a host and a stored program can send them, played through
// one zone with a static and a sequenced layer: nothing may crash, read outside its arrays or turn the output
// into NaN or infinity.
//
// Input: byte 0 the kernel width, bytes 1 to 45 the zone values (byte / 255), then events of three bytes:
// kind, a, b. Kinds (low 3 bits): 0 note-on a with velocity b, 1 note-off a, 2 wheel a * 128 + b, 3 panic,
// 4 render b + 1 samples, 5 zone value a (mod 45) = b / 255, 6 layer value a (mod 13) of the layer the high
// bit of the kind picks = b / 255, 7 step value a of the sequenced layer = b / 255.
#include "engine/dsp/DspCpu.h"
#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/ScopedFlushDenormals.h"
#include "engine/dsp/SynthCore.h"
#include "engine/dsp/WaveformRecord.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    constexpr int maxSamples = 384;
    float LayerRecord::* const layerValues[] = {
        &LayerRecord::volume, &LayerRecord::pan, &LayerRecord::fine, &LayerRecord::mute, &LayerRecord::solo,
        &LayerRecord::tune, &LayerRecord::loopTo, &LayerRecord::mode, &LayerRecord::sync, &LayerRecord::time1,
        &LayerRecord::time2, &LayerRecord::mergeType, &LayerRecord::pitchEnvelope,
    };   // per input, so a replay of thousands of inputs stays quick

    struct Zone
    {
        std::unique_ptr<SynthCore> core = std::make_unique<SynthCore>();
        std::unique_ptr<WaveformRecord[]> waves { new WaveformRecord[LayerRecord::wavesPerZone] };
        LayerRecord layers[2];
        LayerRecord* pointers[2] { &layers[0], &layers[1] };
        float values[SynthCore::numZoneValues] {};
        float aFrequency = 440.0f;
        float left[maxSamples] {}, right[maxSamples] {};
        int position = 0;

        Zone()
        {
            for (int w = 0; w < LayerRecord::wavesPerZone; ++w)
            {
                for (int i = 0; i < WaveformRecord::cycleLength; ++i)
                    waves[w].samples[i] = (float) std::sin (2.0 * M_PI * (w + 1) * i / WaveformRecord::cycleLength);
                waves[w].copyGuardSamples();
            }
            layers[1].kindFlag = 0;
            layers[1].stepCount = 4;
        }

        void prepare()   { core->prepareZone (0, values, pointers, 2); }

        /** A block of `samples` (as far as the buffers reach), the events before it already played. */
        void render (int samples)
        {
            ScopedFlushDenormals noDenormals;
            prepare();
            const int count = samples < maxSamples - position ? samples : maxSamples - position;
            float* const l = left + position;
            float* const r = right + position;
            float* const lefts[SynthCore::numZones] = { l, l, l, l };
            float* const rights[SynthCore::numZones] = { r, r, r, r };
            core->renderBlock (nullptr, 0, lefts, rights, count);
            for (const int end = position + count; position < end; ++position)
                if (! std::isfinite (left[position]) || ! std::isfinite (right[position]))
                    std::abort();
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 + SynthCore::numZoneValues)
        return 0;
    Zone zone;
    const int level = data[0] % 3;
    if (level == 2 && DspCpu::detectLevel() < DspCpu::avx)
        return 0;
    zone.core->width = level == 0 ? DspCpu::Width::scalar : level == 1 ? DspCpu::Width::sse2 : DspCpu::Width::avx;
    zone.core->sampleRate = 44100.0;
    for (int k = 0; k < SynthCore::numZoneValues; ++k)
        zone.values[k] = data[1 + k] / 255.0f;
    zone.core->bindZone (0, zone.pointers, 2, &zone.aFrequency, zone.waves.get());
    zone.prepare();

    for (size_t i = 1 + SynthCore::numZoneValues; i + 3 <= size && zone.position < maxSamples; i += 3)
    {
        const int kind = data[i], a = data[i + 1], b = data[i + 2];
        switch (kind & 7)
        {
            case 0: zone.core->handleNoteEvent (VoiceEvent::makeNoteOn (1 + (kind >> 4), a & 127, b & 127)); break;
            case 1: zone.core->handleNoteEvent (VoiceEvent::makeNoteOff (1 + (kind >> 4), a & 127, 0)); break;
            case 2: zone.core->setPitchWheel (((a & 127) << 7) | (b & 127)); break;
            case 3: zone.core->resetZone (0); break;
            case 4: zone.render (b + 1); break;
            case 5: zone.values[a % SynthCore::numZoneValues] = b / 255.0f; break;
            case 6: zone.layers[kind >> 7].*layerValues[a % 13] = b / 255.0f; break;
            default: zone.layers[1].steps[(a >> 3) % 4].parameterStorage()[a & 7] = b / 255.0f; break;
        }
    }
    zone.render (maxSamples);
    return 0;
}

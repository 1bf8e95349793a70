// The block's MIDI bytes (sent by the host through the shell) decoded and played into a zone core: records of
// one length byte and that many message bytes, one event a sample of the block.
#include "engine/dsp/BlockEvent.h"
#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/SynthCore.h"
#include "engine/dsp/WaveformRecord.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    struct Zone
    {
        Zone()
        {
            // A ramp from -0.5 to 0.49 that repeats every 100 samples gives the voices a signal to
            // work on. The guard samples are copied from the cycle, so it must be filled first.
            for (int i = 0; i < WaveformRecord::cycleLength; ++i)
                waves[0].samples[i] = (float) (i % 100) / 100.0f - 0.5f;
            waves[0].copyGuardSamples();
            values[SynthCore::volumeValue] = 0.6f;
            values[SynthCore::panValue] = 0.5f;
            values[SynthCore::voiceModeValue] = 0.8f;   // 24 voices
            values[SynthCore::qualityValue] = 0.25f;
            values[SynthCore::bendRangeValue] = 0.25f;  // 12
            values[SynthCore::octaveValue] = 0.5f;
            values[SynthCore::tuneValue] = 0.5f;
            values[SynthCore::fineValue] = 0.5f;
            values[SynthCore::amplitudeEnvelope + SynthCore::envSustain] = 1.0f;
            values[SynthCore::masterLimiterValue] = 1.0f;
            // The layer points into this object's own array, so a Zone must stay where it was
            // built.
            layer->zoneWaveforms = waves;
            layers[0] = layer.get();
            core->bindZone (0, layers, 1, &aFrequency, waves);
        }

        std::unique_ptr<SynthCore> core = std::make_unique<SynthCore>();
        std::unique_ptr<LayerRecord> layer = std::make_unique<LayerRecord>();
        LayerRecord* layers[1] {};
        WaveformRecord waves[LayerRecord::wavesPerZone];
        float values[256] {};
        float aFrequency = 440.0f;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Built once and kept for later inputs, so state left by one input may still be there for the
    // next.
    static Zone zone;
    auto& core = *zone.core;
    core.prepareZone (0, zone.values, zone.layers, 1);

    std::vector<BlockEvent> events;
    for (std::size_t at = 0; at < size;)
    {
        // The bytes 3, 0x90, 60, 64 are one record holding a note-on for key 60. A length of 0 is
        // allowed and hands the decoder an empty message; the length byte is still consumed, so
        // the loop ends.
        const int length = data[at++];
        // A last record that promises more than is left is shortened: length 200 with 5 bytes
        // remaining decodes 5.
        const int available = (int) (size - at) < length ? (int) (size - at) : length;
        const auto event = MMidiEvent::decode (data + at, available);
        at += (std::size_t) available;

        // A decoded message must have a channel from 1 to 16 and data values up to 127. Aborting
        // makes the fuzzer report the input.
        if (event.kind != MMidiEvent::none && (event.channel < 1 || event.channel > 16 || event.first > 127
                                               || event.second > 127))
            std::abort();
        // Undecoded records are added too, so positions run 0, 1, 2 without gaps and stay inside a
        // block of as many samples as events.
        events.push_back ({ (int) events.size(), event });
    }

    std::vector<float> left (events.size()), right (events.size());
    // The zones share one pair of buffers, as the output is not examined. Empty input gives a
    // block of zero samples.
    float* const lefts[SynthCore::numZones] = { left.data(), left.data(), left.data(), left.data() };
    float* const rights[SynthCore::numZones] = { right.data(), right.data(), right.data(), right.data() };
    core.renderBlock (events.data(), (int) events.size(), lefts, rights, (int) events.size());
    return 0;
}

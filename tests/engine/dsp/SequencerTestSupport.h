#pragma once

#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/VoiceEvent.h"
#include "engine/dsp/VoiceRenderer.h"
#include "engine/dsp/WaveformRecord.h"
#include "engine/dsp/ZoneVoiceEngine.h"

#include <memory>
#include <utility>
#include <vector>

/** Helpers of the step-sequencer tests: normalized whole-step values, a sequenced layer of given steps, the
    play order a lane walks through and a layer bound to renderers and waveforms as the zone binds it. */
namespace SequencerTestSupport
{
    /** The normalized value of whole step k of a number parameter with this range. */
    inline float numberStep (int k, int minimum, int maximum)
    {
        return (float) (k - minimum) / (float) (maximum - minimum);
    }
    /** The normalized value of choice k of a choice parameter. */
    inline float choiceStep (int k, int choices)   { return (float) k / (float) (choices - 1); }

    /** "L.Mode" choices. */
    enum Mode { forwards = 0, backwards = 1, pingPong = 2, randomOrder = 3 };

    /** A sequenced layer of stepCount steps, each one tick long ("S.Time" 1), in the given mode, returning to
        loopTo ("L.Loop To", 1 to 128). Its clock runs free: at testRate a tick every 4 samples. */
    inline std::unique_ptr<LayerRecord> makeSequencedLayer (int stepCount, Mode mode, int loopTo = 1)
    {
        auto layer = std::make_unique<LayerRecord>();
        layer->kindFlag = 0;
        layer->stepCount = stepCount;
        layer->mode = choiceStep (mode, 4);
        layer->loopTo = numberStep (loopTo, 1, 128);
        layer->sync = 0.0f;          // hertz
        layer->time1 = 0.25f;
        layer->time2 = 1.0f;         // 1000 x 0.25 = 250 ticks per second: a tick every 4 samples at 1000 Hz
        for (int i = 0; i < stepCount; ++i)
            layer->steps[i].time = numberStep (1, 1, 128);
        layer->random.setSeed (12345);
        return layer;
    }

    inline constexpr double testRate = 1000.0;

    inline VoiceEvent noteOnLane (int note, int lane)
    {
        auto e = VoiceEvent::makeNoteOn (1, note, 100);
        e.lane = lane;
        return e;
    }

    /** A restarting note start on the lane without unison. */
    inline void restartLane (LayerRecord& layer, int lane, int note = 60)
    {
        layer.startNote (noteOnLane (note, lane), 0.5f, 1.0f, 0.5f, 0.0f, true, false, testRate);
    }

    /** The steps the lane plays, starting with its current one, up to `changes` step changes. Gives up after
        maxSamples samples, so a lane that never leaves its step ends the list early. */
    inline std::vector<int> playOrder (LayerRecord& layer, int lane, int changes, int maxSamples = 100000)
    {
        std::vector<int> order { layer.currentStep[lane] };
        float filterSums[LayerRecord::numLanes] {};
        int lastRenderer = layer.activeRenderer[lane];
        for (int s = 0; s < maxSamples && (int) order.size() <= changes; ++s)
        {
            layer.advanceClock (lane + 1, 120.0, filterSums);
            if (layer.activeRenderer[lane] != lastRenderer)   // every step change swaps the renderers
            {
                lastRenderer = layer.activeRenderer[lane];
                order.push_back (layer.currentStep[lane]);
            }
        }
        return order;
    }

    /** Samples until the lane's next step change, or -1 when none comes within maxSamples. */
    inline int samplesToNextChange (LayerRecord& layer, int lane, int maxSamples = 100000)
    {
        float filterSums[LayerRecord::numLanes] {};
        const int renderer = layer.activeRenderer[lane];
        for (int s = 1; s <= maxSamples; ++s)
        {
            layer.advanceClock (lane + 1, 120.0, filterSums);
            if (layer.activeRenderer[lane] != renderer)
                return s;
        }
        return -1;
    }

    /** A layer with its renderers (one static, two sequenced) owned by a voice engine, and 48 waveforms. */
    struct BoundLayer
    {
        explicit BoundLayer (std::unique_ptr<LayerRecord> l) : layer (std::move (l)), waves (LayerRecord::wavesPerZone)
        {
            layer->renderers[0] = engine.addRenderer();
            if (! layer->isStatic())
                layer->renderers[1] = engine.addRenderer();
            layer->zoneWaveforms = waves.data();
        }

        VoiceRenderer& renderer (int index) { return *layer->renderers[index]; }

        ZoneVoiceEngine engine;
        std::unique_ptr<LayerRecord> layer;
        std::vector<WaveformRecord> waves;
    };
}

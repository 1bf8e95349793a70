// The core's block entry: a block rendered from its list of events, whole or in pieces, and the events it
// hands back to its owner.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    using H = SynthHarness;
    using Z = SynthCore;

    constexpr int blockSamples = 512;

    BlockEvent controller (int sample, int number, int channel = 1)
    {
        return { sample, { MMidiEvent::controller, channel, number, 0 } };
    }
    BlockEvent pressure (int sample, int channel)   { return { sample, { MMidiEvent::aftertouch, channel, 60, 90 } }; }
    BlockEvent wheelOn (int sample, int value, int channel)
    {
        return { sample, { MMidiEvent::pitchWheel, channel, value & 127, value >> 7 } };
    }

    /** Zone 0 as the harness sets it up (every channel, eight voices) and zone 1 beside it on channel 2, mono,
        each rendering into buffers of its own; both prepared once, as at a block start. */
    struct TwoZones
    {
        H h;
        float values1[Z::numZoneValues] {};
        LayerRecord layer1;
        LayerRecord* layers1[1] { &layer1 };
        std::vector<float> left[2], right[2];

        TwoZones()
        {
            std::copy (h.values, h.values + Z::numZoneValues, values1);
            values1[Z::channelValue] = 2.0f / 16.0f;
            values1[Z::voiceModeValue] = H::voiceMode (1);
            values1[Z::panValue] = 0.2f;
            h.core->bindZone (1, layers1, 1, &h.aFrequency, h.waves.get());
            h.core->prepareZone (0, h.values, h.layerPointers.data(), (int) h.layerPointers.size());
            h.core->prepareZone (1, values1, layers1, 1);
            for (int z = 0; z < 2; ++z)
            {
                left[z].assign (blockSamples, 0.0f);
                right[z].assign (blockSamples, 0.0f);
            }
        }

        /** Samples [from, from + count) of the block, with the events given at offsets from `from`. */
        void render (const std::vector<BlockEvent>& events, int from, int count, Z::EventListener* listener = nullptr)
        {
            ScopedFlushDenormals noDenormals;
            float* const l[Z::numZones] = { left[0].data() + from, left[1].data() + from, nullptr, nullptr };
            float* const r[Z::numZones] = { right[0].data() + from, right[1].data() + from, nullptr, nullptr };
            h.core->renderBlock (events.data(), (int) events.size(), l, r, count, listener);
        }

        /** The events of the block's list whose samples are in [from, to), counted from `from`. */
        static std::vector<BlockEvent> piece (const std::vector<BlockEvent>& events, int from, int to)
        {
            std::vector<BlockEvent> in;
            for (auto e : events)
                if (e.sample >= from && e.sample < to)
                    in.push_back ({ e.sample - from, e.event });
            return in;
        }
    };

    /** The first sample where either zone's output of the two differs in any bit, or -1. */
    int firstDifference (const TwoZones& a, const TwoZones& b)
    {
        for (int s = 0; s < blockSamples; ++s)
            for (int z = 0; z < 2; ++z)
                if (std::memcmp (&a.left[z][(size_t) s], &b.left[z][(size_t) s], sizeof (float)) != 0
                    || std::memcmp (&a.right[z][(size_t) s], &b.right[z][(size_t) s], sizeof (float)) != 0)
                    return s;
        return -1;
    }

    float peak (const std::vector<float>& v)
    {
        float p = 0.0f;
        for (float x : v)
            p = std::max (p, std::abs (x));
        return p;
    }
}

TEST (SynthCoreBlock, ABlockOfEventsRendersAsItsEventsPlayedPieceByPieceAndSampleBySample)
{
    struct Layout { const char* name; std::vector<BlockEvent> events; };
    const Layout layouts[] = {
        { "a chord on the first sample, released on the last",
          { H::on (0, 60), H::on (0, 64), H::on (0, 67, 100, 2), H::off (511, 60), H::off (511, 67, 2) } },
        { "neighbouring samples; a note-on before and after all notes off at one sample",
          { H::on (10, 60), H::on (11, 62, 80, 2), H::off (12, 60), H::on (100, 48), controller (100, 123),
            H::on (100, 55), H::on (101, 57, 90, 2), controller (300, 123, 2), H::on (300, 59, 70, 2) } },
        { "wheel moves and all sound off on one zone's channel, between notes",
          { H::on (3, 50), H::on (3, 62, 100, 2), wheelOn (40, 16383, 1), wheelOn (41, 2000, 2), pressure (41, 2),
            controller (64, 74, 2), controller (200, 120, 2), H::on (201, 64, 100, 2), wheelOn (400, 8192, 1) } },
        { "a mono phrase waiting for the last one's fade, across pieces",
          { H::on (0, 50, 100, 2), H::off (20, 50, 2), H::on (30, 55, 100, 2), H::off (31, 55, 2),
            H::on (32, 57, 100, 2), H::on (250, 40) } },
        { "events before and after the block are not played",
          { H::on (-3, 70), H::on (0, 72, 100, 2), H::on (200, 74), H::on (512, 76), H::on (600, 78, 100, 2) } },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        TwoZones whole, bySample, byEvent;
        whole.render (layout.events, 0, blockSamples);

        // Sample by sample, each sample's events at its start: the block as its events are played one at a time.
        for (int s = 0; s < blockSamples; ++s)
            bySample.render (TwoZones::piece (layout.events, s, s + 1), s, 1);

        // From event to event: each piece starts with the events of its first sample.
        std::vector<int> starts { 0, blockSamples };
        for (const auto& e : layout.events)
            if (e.sample > 0 && e.sample < blockSamples)
                starts.push_back (e.sample);
        std::sort (starts.begin(), starts.end());
        starts.erase (std::unique (starts.begin(), starts.end()), starts.end());
        for (size_t i = 0; i + 1 < starts.size(); ++i)
        {
            const int from = starts[i], to = starts[i + 1];
            byEvent.render (TwoZones::piece (layout.events, from, to), from, to - from);
        }

        EXPECT_GT (peak (whole.left[0]), 0.01f);
        EXPECT_GT (peak (whole.left[1]), 0.01f);
        EXPECT_EQ (firstDifference (whole, bySample), -1);
        EXPECT_EQ (firstDifference (whole, byEvent), -1);
    }
}

TEST (SynthCoreBlock, ChannelEventsReachTheListenerOnceForEachZoneThatTakesThemAtTheirSample)
{
    struct Heard
    {
        int zone;
        MMidiEvent::Kind kind;
        bool afterTheSampleBefore;   // the zone's sample before the event was rendered, the event's own not yet
    };
    struct Recorder : Z::EventListener
    {
        TwoZones* rig = nullptr;
        int sample = 0;
        std::vector<Heard> heard;
        void zoneEvent (int zone, const MMidiEvent& event) noexcept override
        {
            const auto& out = rig->left[0];
            heard.push_back ({ zone, event.kind, out[(size_t) sample - 1] != 0.0f && out[(size_t) sample] == 0.0f });
        }
    };

    using K = MMidiEvent::Kind;
    struct Case { const char* name; BlockEvent event; std::vector<std::pair<int, K>> zones; };
    const Case cases[] = {
        { "a controller on channel 1: the zone on every channel", controller (50, 74, 1), { { 0, K::controller } } },
        { "a controller on channel 2: both zones, in order", controller (50, 74, 2),
          { { 0, K::controller }, { 1, K::controller } } },
        { "aftertouch", pressure (50, 2), { { 0, K::aftertouch }, { 1, K::aftertouch } } },
        { "the wheel", wheelOn (50, 12000, 3), { { 0, K::pitchWheel } } },
        { "all notes off acts on the zones alone", controller (50, 123, 2), {} },
        { "all sound off too", controller (50, 120, 1), {} },
        { "a note is the zones' own", H::on (50, 70, 100, 2), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TwoZones rig;
        Recorder recorder;
        recorder.rig = &rig;
        recorder.sample = c.event.sample;
        rig.render ({ H::on (0, 60), H::on (0, 48, 100, 2), c.event }, 0, blockSamples, &recorder);

        ASSERT_EQ (recorder.heard.size(), c.zones.size());
        for (size_t i = 0; i < c.zones.size(); ++i)
        {
            EXPECT_EQ (recorder.heard[i].zone, c.zones[i].first);
            EXPECT_EQ (recorder.heard[i].kind, c.zones[i].second);
            EXPECT_TRUE (recorder.heard[i].afterTheSampleBefore);
        }
    }

    // A wheel the listener hears also moves the bend; one no zone takes moves nothing.
    for (const int channel : { 1, 3 })
    {
        TwoZones rig;
        rig.values1[Z::channelValue] = 2.0f / 16.0f;
        rig.h.values[Z::channelValue] = 1.0f / 16.0f;
        rig.render ({ wheelOn (0, 16383, channel) }, 0, 1);
        EXPECT_EQ (rig.h.core->bendTarget, channel == 1 ? 1.0f : 0.0f) << channel;
    }

    // What the listener does for one zone counts for the next: here it moves zone 1 onto the event's channel.
    struct Retuner : Z::EventListener
    {
        TwoZones* rig = nullptr;
        std::vector<int> zones;
        void zoneEvent (int zone, const MMidiEvent&) noexcept override
        {
            zones.push_back (zone);
            rig->values1[Z::channelValue] = 5.0f / 16.0f;
        }
    };
    TwoZones rig;
    Retuner retuner;
    retuner.rig = &rig;
    rig.render ({ controller (0, 7, 5) }, 0, 1, &retuner);
    EXPECT_EQ (retuner.zones, (std::vector<int> { 0, 1 }));
}

// A zone sample leaves out the lane groups that are silent until a note restarts them, and keeps the filter
// coefficients while its cutoff input stays the same for every lane. What comes out must be what the plain
// steps give (every lane, every value worked out each sample), bit for bit, whatever the lanes did while they
// were left out: glides going on, steps changing, stolen lanes, legato notes on a silent voice, looped
// envelopes, ring modulation; and whatever changed while the coefficients were kept: the cutoff, the
// smoothing, the resonance, the voice count, step filters coming and going.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace
{
    using H = SynthHarness;
    using Z = SynthCore;

    struct Case
    {
        const char* name;
        std::function<void (H&)> setUp;   // values and layers, before the zone is bound
        std::vector<H::Event> script;
        int samples;
        // The shortcut the case must take; stepsFilter: a sequenced layer's steps may move the cutoff, so the
        // coefficients must never be kept.
        enum Shortcut { silentLanes, steadyFilter, stepsFilter } shortcut = silentLanes;
        std::function<void (H&, int)> change = nullptr;                      // values changed before a sample
    };

    /** Notes starting every `gap` samples from `from`, each held for `length`. */
    void addNotes (std::vector<H::Event>& script, int from, int count, int gap, int length, int firstNote, int interval)
    {
        for (int k = 0; k < count; ++k)
        {
            const int note = firstNote + (k * interval) % 40;
            script.push_back (H::on (from + k * gap, note, 40 + (k * 13) % 87));
            script.push_back (H::off (from + k * gap + length, note));
        }
    }

    void shortEnvelopes (H& h)
    {
        for (int env : { Z::amplitudeEnvelope, Z::filterEnvelope, Z::pitchEnvelope })
        {
            h.values[env + Z::envAttack] = 0.01f;
            h.values[env + Z::envDecay] = 0.03f;
            h.values[env + Z::envSustain] = 0.6f;
            h.values[env + Z::envRelease] = 0.04f;   // about 850 samples
        }
        h.values[Z::filterEnvelopeValue] = 0.8f;
        h.values[Z::filterRezoValue] = 0.6f;
        h.values[Z::filterSmoothValue] = 0.4f;
        h.values[Z::filterFreqValue] = 0.3f;
    }

    std::vector<Case> cases()
    {
        std::vector<Case> all;

        {
            Case c { "poly with steals, repeats and a wheel", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::qualityValue] = 0.34f;   // 16 sub-samples
            }, {}, 24000 };
            addNotes (c.script, 10, 14, 300, 2500, 48, 7);     // more notes than the 8 voices: steals
            addNotes (c.script, 9000, 6, 2100, 900, 60, 5);   // one at a time: lanes fall silent and restart
            c.script.push_back (H::wheel (12000, 16000));
            c.script.push_back (H::wheel (17000, 3000));
            all.push_back (std::move (c));
        }
        {
            Case c { "poly with glide", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::glideValue] = 0.4f;
            }, {}, 20000 };
            addNotes (c.script, 0, 4, 200, 1500, 40, 11);
            addNotes (c.script, 6000, 8, 1400, 700, 70, 9);   // notes glide from where silent lanes got to
            all.push_back (std::move (c));
        }
        {
            Case c { "mono decaying to nothing while held, then legato", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::voiceModeValue] = H::voiceMode (1);
                h.values[Z::amplitudeEnvelope + Z::envSustain] = 0.0f;
                h.values[Z::glideValue] = 0.2f;
            }, {}, 16000 };
            c.script = { H::on (5, 50), H::on (4000, 55), H::off (4500, 55), H::on (5000, 62), H::off (5200, 50),
                         H::off (5300, 62), H::on (7000, 57), H::on (7100, 64), H::off (9000, 57), H::off (9100, 64),
                         H::on (12000, 45), H::off (13000, 45) };
            all.push_back (std::move (c));
        }
        {
            Case c { "unison with legato and a new phrase", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::voiceModeValue] = H::voiceMode (4);
                h.values[Z::unisonValue] = 0.7f;
            }, {}, 16000 };
            c.script = { H::on (5, 50), H::on (1000, 57), H::off (1500, 57), H::off (2000, 50), H::on (6000, 62),
                         H::off (7000, 62), H::on (11000, 40), H::off (12500, 40) };
            all.push_back (std::move (c));
        }
        {
            Case c { "looped envelope", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::amplitudeEnvelope + Z::envMode] = 1.0f;
                h.values[Z::amplitudeEnvelope + Z::envSustain] = 0.3f;
            }, {}, 16000 };
            addNotes (c.script, 20, 5, 1700, 1200, 52, 5);
            all.push_back (std::move (c));
        }
        {
            Case c { "a sequenced layer ring-modulated by a static one, with pitch envelope", [] (H& h) {
                shortEnvelopes (h);
                auto& seq = h.addLayer (false);
                seq.stepCount = 3;
                seq.sync = 0.0f;
                seq.time1 = 0.5f;
                seq.time2 = 0.2f;    // 100 ticks a second: a step every 441 samples
                for (int k = 0; k < 3; ++k)
                {
                    seq.steps[k].time = 0.0f;
                    seq.steps[k].wave = (float) (k % 2) / 47.0f;
                    seq.steps[k].crossfade = 0.5f * (float) k;
                    seq.steps[k].filter = 0.3f + 0.2f * (float) k;
                }
                auto& ring = h.addLayer (true);
                ring.mergeType = 0.32f;
                ring.tune = 0.6f;
                ring.pitchEnvelope = 0.8f;
            }, {}, 20000 };
            addNotes (c.script, 30, 10, 1500, 1100, 45, 7);
            all.push_back (std::move (c));
        }
        {
            Case c { "32 voices with the middle lanes silent", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::voiceModeValue] = H::voiceMode (32);
            }, {}, 12000 };
            for (int k = 0; k < 24; ++k)
            {
                c.script.push_back (H::on (k, 30 + 2 * k));
                // Lanes 8 to 15 end early; 0 to 7 and 16 to 23 hold on.
                c.script.push_back (H::off (k >= 8 && k < 16 ? 1000 : 10000, 30 + 2 * k));
            }
            c.script.push_back (H::on (5000, 99));   // takes lane 8 after its silence
            c.script.push_back (H::on (6000, 101));
            c.script.push_back (H::off (8000, 99));
            all.push_back (std::move (c));
        }
        {
            Case c { "a steady filter whose cutoff, smoothing, resonance and voice count change", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::filterEnvelopeValue] = 0.5f;   // no envelope depth
                h.values[Z::filterFreqValue] = 0.4f;
            }, {}, 18000, Case::steadyFilter };
            addNotes (c.script, 10, 20, 800, 1900, 50, 5);
            c.change = [] (H& h, int s)
            {
                if (s == 3000) h.values[Z::filterFreqValue] = 0.6f;
                if (s == 5000) h.values[Z::filterFreqValue] = 0.9f;
                if (s == 5060) h.values[Z::filterSmoothValue] = 0.0f;   // while the lanes still move to 0.9
                if (s == 7500) h.values[Z::filterFreqValue] = 0.2f;
                if (s == 9000) h.values[Z::filterRezoValue] = 0.1f;
                if (s == 11000) h.values[Z::voiceModeValue] = H::voiceMode (16);
                if (s == 14000) h.values[Z::filterSmoothValue] = 0.7f;
                if (s == 15000) h.values[Z::filterEnvelopeValue] = 0.6f;
                if (s == 16000) h.values[Z::filterEnvelopeValue] = 0.5f;
            };
            all.push_back (std::move (c));
        }
        {
            Case c { "no envelope depth beside steps that filter some of the time", [] (H& h) {
                shortEnvelopes (h);
                h.values[Z::filterEnvelopeValue] = 0.5f;
                auto& seq = h.addLayer (false);
                seq.stepCount = 2;
                seq.sync = 0.0f;
                seq.time1 = 0.5f;
                seq.time2 = 0.2f;
                seq.steps[0].time = seq.steps[1].time = 0.0f;
                seq.steps[0].filter = 0.5f;   // adds nothing: the cutoff stays steady on this step
                seq.steps[1].filter = 0.8f;
            }, {}, 16000, Case::stepsFilter };
            addNotes (c.script, 10, 8, 1700, 1500, 45, 7);
            all.push_back (std::move (c));
        }
        return all;
    }

    int groupOf (DspCpu::Width width)   { return width == DspCpu::Width::avx ? 8 : 4; }
}

TEST (RenderingShortcuts, LeavingOutWhatIsSilentOrUnchangedChangesNoSample)
{
    for (const auto& c : cases())
    {
        for (auto width : H::widths())
        {
            SCOPED_TRACE (std::string (c.name) + ", width " + std::to_string ((int) width));
            H skipping (width), everyLane (width);   // the shortcuts, and the plain steps
            everyLane.core->plainRendering = true;
            for (H* h : { &skipping, &everyLane })
            {
                c.setUp (*h);
                h->bind();
            }

            // Sample by sample, to see that the case leaves groups out and restarts lanes after it did.
            int leftOut = 0, restarted = 0, steady = 0;
            bool wasLeftOut[Z::numLanes] {};
            const int group = groupOf (width);
            for (int s = 0; s < c.samples; ++s)
            {
                if (c.change != nullptr)
                {
                    c.change (skipping, s);
                    c.change (everyLane, s);
                }
                skipping.play (c.script, 1);
                steady += skipping.core->zoneFilters[0][0].steadyLanes != 0 ? 1 : 0;
                everyLane.play (c.script, 1);
                const auto& amplitude = skipping.amplitude();
                for (int first = 0; first < amplitude.voiceCount; first += group)
                {
                    bool dormant = true;
                    for (int i = first; i < std::min (first + group, amplitude.voiceCount); ++i)
                        dormant = dormant && amplitude.isLaneDormant (i);
                    leftOut += dormant ? 1 : 0;
                    for (int i = first; i < std::min (first + group, amplitude.voiceCount); ++i)
                    {
                        if (! dormant && wasLeftOut[i] && ! amplitude.isLaneDormant (i))
                        {
                            ++restarted;
                            wasLeftOut[i] = false;
                        }
                        if (dormant)
                            wasLeftOut[i] = true;
                    }
                }
            }
            if (c.shortcut == Case::silentLanes)
            {
                EXPECT_GT (leftOut, 0);
                EXPECT_GT (restarted, 0);
            }
            else if (c.shortcut == Case::steadyFilter)
            {
                EXPECT_GT (steady, c.samples / 4);
                EXPECT_LT (steady, c.samples);   // and some samples where it is not
            }
            else
            {
                EXPECT_EQ (steady, 0);
            }

            ASSERT_EQ (skipping.left.size(), everyLane.left.size());
            int firstDifference = -1;
            for (size_t i = 0; i < skipping.left.size() && firstDifference < 0; ++i)
                if (std::memcmp (&skipping.left[i], &everyLane.left[i], sizeof (float)) != 0
                    || std::memcmp (&skipping.right[i], &everyLane.right[i], sizeof (float)) != 0)
                    firstDifference = (int) i;
            EXPECT_EQ (firstDifference, -1);

            float peak = 0.0f;
            for (float v : skipping.left)
                peak = std::max (peak, std::abs (v));
            EXPECT_GT (peak, 0.01f);
        }
    }
}

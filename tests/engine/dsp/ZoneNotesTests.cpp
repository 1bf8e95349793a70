/*
 * Scripted note events are played through a synth core, and the lanes' notes, envelopes and spread
 * are read back to pin down which lane a note gets and when it starts. A test writes the voice
 * mode and other settings into the harness values, binds it and then plays. Event times count from
 * the harness's first sample, so one script can be handed to successive plays that continue from
 * the current position. Cases that differ just in script and expected notes share one routine that
 * stops at each checkpoint.
 */
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using H = SynthHarness;
    using Z = SynthCore;

    /** What lane `lane` of the first layer plays at sample `at` (-1: nothing asked). */
    struct LaneCheck
    {
        // A check sees the state after the samples before `at` are played, so a note-on at 10
        // first shows in a check at 11.
        int at, lane, note;
    };

    struct NoteCase
    {
        std::string name;
        std::vector<H::Event> script;
        // Times must not decrease, since playing only moves forward. Two checks may share a time;
        // the second then plays zero samples.
        std::vector<LaneCheck> checks;
        std::vector<int> heldAtEnd;   // the amplitude bank's held keys after the last check
    };

    /** Plays each case's script up to every check in turn. */
    void playCases (int voices, float unison, const std::vector<NoteCase>& cases, float attack = 0.0f)
    {
        for (auto width : H::widths())
            for (const auto& c : cases)
            {
                // A new harness for each case and width keeps held keys, lane ages and waiting
                // notes from leaking into the next case.
                H h (width);
                h.values[Z::voiceModeValue] = H::voiceMode (voices);
                h.values[Z::unisonValue] = unison;
                h.values[Z::amplitudeEnvelope + Z::envAttack] = attack;
                h.bind();
                for (const auto& check : c.checks)
                {
                    // The whole script is passed again, but just the stretch up to the check is
                    // played: with checks at 9 and 150 the second call plays 141 samples and meets
                    // the event at 10.
                    h.play (c.script, check.at - h.position);
                    EXPECT_EQ (h.renderer().note[check.lane], check.note)
                        << c.name << ": lane " << check.lane << " at " << check.at;
                }
                // Comparing vectors checks the order of the keys as well as which ones are held.
                std::vector<int> held (h.amplitude().heldNotes.begin(), h.amplitude().heldNotes.end());
                EXPECT_EQ (held, c.heldAtEnd) << c.name;
            }
    }
}

// A stolen key stays in the held list, so the first case ends with five held keys on four lanes.
// In the third case lane 2 is released at 5 and lane 1 at 6, yet lane 1 is taken: its note started
// earlier, and the order of the releases does not decide. A releasing lane shows the new note one
// sample after the note-on, with no steal fade to wait for.
TEST (ZoneNotes, PolyLanesAreChosenFreeThenReleasingThenStolenAfterTheirFade)
{
    using E = std::vector<H::Event>;
    // One sample between the notes gives the lanes different ages: 60, 62, 64 and 65 land on lanes
    // 0 to 3, oldest first.
    const E chord { H::on (0, 60), H::on (1, 62), H::on (2, 64), H::on (3, 65) };
    auto with = [&chord] (E more)
    {
        // The added events go behind the chord, so their times must be later than 3 to keep the
        // script in time order.
        E all = chord;
        all.insert (all.end(), more.begin(), more.end());
        return all;
    };
    // The steal fade is 4 ms (176 samples at 44.1 kHz): the stolen lane keeps its old note until then.
    playCases (4, 0.0f, {
        { "fifth note steals the oldest held lane", with ({ H::on (10, 67) }),
          { { 9, 3, 65 }, { 150, 0, 60 }, { 250, 0, 67 }, { 250, 1, 62 } }, { 60, 62, 64, 65, 67 } },
        { "a releasing lane is taken at once", with ({ H::off (5, 62), H::on (10, 67) }),
          { { 11, 1, 67 }, { 11, 0, 60 } }, { 60, 64, 65, 67 } },
        { "the oldest releasing lane is taken", with ({ H::off (5, 64), H::off (6, 62), H::on (10, 67) }),
          { { 11, 1, 67 }, { 11, 2, 64 } }, { 60, 65, 67 } },
        { "free lanes come first", { H::on (0, 60), H::off (5, 60), H::on (40000, 62), H::on (40001, 64) },
          { { 40002, 0, 62 }, { 40002, 1, 64 } }, { 62, 64 } },
    });
}

TEST (ZoneNotes, EqualAgesStealTheHighestLane)
{
    for (auto width : H::widths())
    {
        H h (width);
        h.values[Z::voiceModeValue] = H::voiceMode (4);
        h.bind();
        const std::vector<H::Event> script { H::on (0, 60), H::on (1, 62), H::on (2, 64), H::on (3, 65), H::on (20, 67) };
        h.play (script, 10);
        // The four notes are sounding at sample 10 and the fifth comes at 20, so the ages are
        // levelled in between. Otherwise lane 0, the oldest, would be stolen.
        for (int lane = 0; lane < 4; ++lane)
            h.amplitude().age[lane] = 7;
        h.play (script, 400);
        EXPECT_EQ (h.renderer().note[3], 67);
        EXPECT_EQ (h.renderer().note[0], 60);
    }
}

// Letting go of the lowest key moves to the lowest one left, and letting go of another moves to
// the highest left: from 60, 64, 67, releasing 60 gives 64 and releasing 64 gives 67. A key counts
// once however often it is pressed, so its second note-off finds nothing to remove.
TEST (ZoneNotes, MonoReturnsToHeldKeysWithoutRestarting)
{
    // Attack 0.1 takes 0.12 s (5292 samples): a lane whose envelope restarted would be far below.
    playCases (1, 0.0f, {
        { "legato up and back", { H::on (0, 60), H::on (100, 64), H::off (200, 64) },
          { { 150, 0, 64 }, { 300, 0, 60 } }, { 60 } },
        { "releasing the lower key goes to the upper", { H::on (0, 60), H::on (10, 67), H::off (20, 60) },
          { { 30, 0, 67 } }, { 67 } },
        { "a middle key returns to the highest", { H::on (0, 60), H::on (1, 64), H::on (2, 67), H::off (10, 64) },
          { { 20, 0, 67 } }, { 60, 67 } },
        { "the lowest key returns to the lowest left", { H::on (0, 60), H::on (1, 64), H::on (2, 67), H::off (10, 60) },
          { { 20, 0, 64 } }, { 64, 67 } },
        { "a stray note-off leaves the released voice at its pitch", { H::on (0, 64), H::off (10, 64), H::off (20, 65) },
          { { 30, 0, 64 } }, {} },
        { "a key pressed twice is up after its first note-off", { H::on (0, 60), H::on (10, 60), H::off (20, 60), H::off (30, 60) },
          { { 15, 0, 60 }, { 40, 0, 60 } }, {} },
    }, 0.1f);

    H h;
    h.values[Z::voiceModeValue] = H::voiceMode (1);
    h.values[Z::amplitudeEnvelope + Z::envAttack] = 0.1f;
    h.bind();
    h.play ({ H::on (0, 60), H::on (100, 64), H::off (200, 64) }, 1000);
    // The attack must have run on from sample 0, giving about 0.189. A restart at the note-off at
    // 200 would give 800 / 5292, about 0.151, far outside the two-sample tolerance.
    EXPECT_NEAR (h.amplitude().level[0], 1000.0f / 5292.0f, 2.0f / 5292.0f);
    EXPECT_FALSE (h.amplitude().releasing[0]);
    // Key 60 is the last one held, so this note-off has no key to return to and must start the
    // release.
    h.play ({ H::off (1000, 60) }, 10);
    EXPECT_TRUE (h.amplitude().releasing[0]);
}

// The note-on at 200 begins a fade of 176 samples that ends near 376. Hence 300 still shows the
// old note and 500 the new one, while a note-off at 250 comes early enough to cancel the start.
TEST (ZoneNotes, ANewPhraseWaitsForTheOldOneToFadeAndShortNotesDoNotStick)
{
    // Release 0.2 lasts 0.48 s, so at 200 the first note is still sounding; the new one waits 4 ms.
    for (int voices : { 1, 4 })
    {
        // Four voices with unison at 1.0 sound one note together, so they wait as the mono voice
        // does; with unison at 0 they would be separate poly lanes.
        const float unison = voices == 1 ? 0.0f : 1.0f;
        playCases (voices, unison, {
            { "the waiting note starts after the fade", { H::on (0, 60), H::off (100, 60), H::on (200, 62) },
              { { 300, 0, 60 }, { 500, 0, 62 } }, { 62 } },
            { "a later note-on replaces the waiting one", { H::on (0, 60), H::off (100, 60), H::on (200, 62), H::on (210, 64) },
              { { 500, 0, 64 } }, { 64 } },
            { "a note shorter than the fade never starts", { H::on (0, 60), H::off (100, 60), H::on (200, 62), H::off (250, 62) },
              { { 30000, 0, 60 } }, {} },
        });
    }

    // The short note leaves the zone silent, not stuck.
    for (int voices : { 1, 8 })
    {
        H h;
        h.values[Z::voiceModeValue] = H::voiceMode (voices);
        h.values[Z::unisonValue] = voices == 1 ? 0.0f : 0.5f;
        h.bind();
        // The release from sample 100 lasts 21168 samples, so 30000 lies well past its end.
        h.play ({ H::on (0, 60), H::off (100, 60), H::on (200, 62), H::off (250, 62) }, 30000);
        EXPECT_FALSE (h.core->deferredNoteFlag[0]) << voices;
        for (int lane = 0; lane < voices; ++lane)
            EXPECT_TRUE (h.amplitude().isLaneFree (lane)) << voices << " voices, lane " << lane;
        EXPECT_EQ (h.left.back(), 0.0f);
    }
}

TEST (ZoneNotes, AllNotesOffAndASwitchToPolyDropAWaitingNote)
{
    for (bool panic : { true, false })
    {
        H h;
        h.values[Z::voiceModeValue] = H::voiceMode (1);
        h.bind();
        h.play ({ H::on (0, 60), H::off (100, 60), H::on (200, 62) }, 210);
        // The fade is still running at 210. Without a waiting note there would be nothing to drop,
        // and the checks below would prove little.
        ASSERT_TRUE (h.core->deferredNoteFlag[0]);
        if (panic)
            h.core->resetZone (0);
        else
        {
            h.values[Z::voiceModeValue] = H::voiceMode (8);
            // The 100 samples let the core see the poly setting before mono is restored. They end
            // at 310, before the waiting note would have started.
            h.run (100);
            h.values[Z::voiceModeValue] = H::voiceMode (1);
        }
        // This runs well past 376, where a note that had survived would be sounding. Key 62 had no
        // note-off, so the held list must have been emptied by the reset or the switch.
        h.run (1000);
        EXPECT_TRUE (h.amplitude().isLaneFree (0)) << panic;
        EXPECT_TRUE (h.amplitude().heldNotes.isEmpty()) << panic;
    }
}

TEST (ZoneNotes, UnisonSpreadsVolumePanPhaseAndDetuneAcrossVoicesAndLayers)
{
    // "Unison" 1.0: u = 0.48. Voice k of n (from 1): volume 1 - k/2n, pan 0.2 + 0.8k/n, phase 0.8k/n and
    // detune 0.5 - u/2 + uk/n; the voice at the list position of the voice count keeps the centre pitch.
    struct Case { int voices, layers, centreLane; };
    // The last number is the lane that keeps the centre pitch. With 8 voices, lane 2 would get
    // 0.26 + 0.48 * 3 / 8 = 0.44 by the formula but must read 0.5.
    const Case cases[] = { { 8, 1, 2 }, { 4, 1, 0 }, { 16, 1, 6 }, { 24, 1, 9 }, { 32, 1, 14 }, { 8, 2, 2 }, { 4, 3, 0 } };
    for (const auto& c : cases)
    {
        H h (DspCpu::Width::sse2, 44100.0, c.layers);
        h.values[Z::voiceModeValue] = H::voiceMode (c.voices);
        h.values[Z::unisonValue] = 1.0f;
        h.bind();
        h.play ({ H::on (0, 69) }, 1);
        const float n = (float) c.voices, u = 0.48f;
        for (int lane = 0; lane < c.voices; ++lane)
            for (int l = 0; l < c.layers; ++l)
            {
                const auto& layer = *h.layers[(size_t) l];
                // Voices are numbered through the layers of a lane before the next lane: with two
                // layers, lane 1 of the second layer is k = 4. n stays the voice count and is not
                // multiplied by the layers.
                const float k = (float) (lane * c.layers + l + 1);
                const auto where = std::to_string (c.voices) + " voices, layer " + std::to_string (l) + ", lane "
                                   + std::to_string (lane);
                EXPECT_NEAR (layer.laneVolume[lane], 1.0f - 0.5f * k / n, 1.0e-5f) << where;
                EXPECT_NEAR (layer.lanePan[lane], 0.2f + 0.8f * k / n, 1.0e-5f) << where;
                EXPECT_NEAR (layer.laneDetune[lane], lane == c.centreLane ? 0.5f : 0.5f - u * 0.5f + u * k / n, 1.0e-5f) << where;
                if (c.layers == 1)
                {
                    EXPECT_NEAR (layer.lanePhase[lane], 0.8f * k / n, 1.0e-5f) << where;
                }
                EXPECT_EQ (h.renderer (l).note[lane], 69) << where;
            }
    }

    // The 8-voice values in full, as the players hear them.
    H h;
    h.values[Z::voiceModeValue] = H::voiceMode (8);
    h.values[Z::unisonValue] = 1.0f;
    h.bind();
    h.play ({ H::on (0, 69) }, 1);
    // Written out as numbers so that a slip in the formulas above cannot hide in both places.
    // Volume falls by 1/16 a lane, and lanes 2 and 3 share the detune 0.5.
    const float volumes[] = { 0.9375f, 0.875f, 0.8125f, 0.75f, 0.6875f, 0.625f, 0.5625f, 0.5f };
    const float detunes[] = { 0.32f, 0.38f, 0.5f, 0.5f, 0.56f, 0.62f, 0.68f, 0.74f };
    for (int lane = 0; lane < 8; ++lane)
    {
        EXPECT_NEAR (h.layers[0]->laneVolume[lane], volumes[lane], 1.0e-5f) << lane;
        EXPECT_NEAR (h.layers[0]->lanePan[lane], 0.3f + 0.1f * lane, 1.0e-5f) << lane;
        EXPECT_NEAR (h.layers[0]->lanePhase[lane], 0.1f + 0.1f * lane, 1.0e-5f) << lane;
        EXPECT_NEAR (h.layers[0]->laneDetune[lane], detunes[lane], 1.0e-5f) << lane;
    }
}

TEST (ZoneNotes, PolyAndMonoNotesGetNoSpread)
{
    for (int voices : { 1, 8 })
    {
        H h;
        h.values[Z::voiceModeValue] = H::voiceMode (voices);
        h.bind();
        h.play ({ H::on (0, 60), H::on (1, 64) }, 3);
        // Mono has one lane to look at; in poly the two notes occupy lanes 0 and 1.
        for (int lane = 0; lane < (voices == 1 ? 1 : 2); ++lane)
        {
            EXPECT_EQ (h.layers[0]->laneVolume[lane], 1.0f);
            EXPECT_EQ (h.layers[0]->lanePan[lane], 0.5f);
            EXPECT_EQ (h.layers[0]->lanePhase[lane], 0.0f);
            EXPECT_EQ (h.layers[0]->laneDetune[lane], 0.5f);
        }
    }
}

TEST (ZoneNotes, GlideAndAutoGlide)
{
    // The first note of a mono phrase starts at its pitch with AutoGlide; legato notes glide. Poly notes and
    // phrases without AutoGlide glide from wherever the lane's increment was (0 for a new lane).
    struct Case { const char* name; int voices; float glide, autoGlide; bool firstGlides, legatoGlides; };
    const Case cases[] = {
        { "mono, AutoGlide", 1, 0.5f, 1.0f, false, true },
        { "mono, no AutoGlide", 1, 0.5f, 0.0f, true, true },
        { "poly, AutoGlide has no say", 8, 0.5f, 1.0f, true, false },
        { "no glide", 1, 0.0f, 1.0f, false, false },
    };
    for (auto width : H::widths())
        for (const auto& c : cases)
        {
            H h (width);
            h.values[Z::voiceModeValue] = H::voiceMode (c.voices);
            h.values[Z::glideValue] = c.glide;
            h.values[Z::autoGlideValue] = c.autoGlide;
            h.bind();
            const std::vector<H::Event> script { H::on (0, 60), H::on (1000, 72) };
            h.play (script, 1);
            const auto& r = h.renderer();
            // After a single sample a gliding lane is still away from its target, while a lane
            // that jumps has both increments equal.
            EXPECT_EQ (r.currentIncrement[0] != r.targetIncrement[0], c.firstGlides) << c.name;
            h.play (script, 998);
            // Read at sample 999, just before the second note at 1000, to have the increment of
            // key 60 for comparison.
            const float first = r.targetIncrement[0];
            h.play (script, 2);
            // Key 72 is an octave up, so the mono lane's target doubles. In poly it goes to
            // another lane and lane 0 keeps its ratio of 1, which is why the legato check is left
            // to mono.
            EXPECT_NEAR (r.targetIncrement[0] / first, c.voices == 1 ? 2.0f : 1.0f, 1.0e-5f) << c.name;
            if (c.voices == 1)
            {
                EXPECT_EQ (r.currentIncrement[0] < r.targetIncrement[0], c.legatoGlides) << c.name;
            }
        }
}

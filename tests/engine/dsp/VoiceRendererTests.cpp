/*
 * Tests the voice renderer from note to output: how pitch becomes a phase increment, how the phase
 * reads the waveform, and how the sub-samples of several layers merge into shared taps that are
 * decimated to one output sample. A test sets up a Rig, starts lanes or writes their fields
 * directly, renders, and compares with worked values or with a second renderer copied from the
 * first. Buffers are indexed [sub-sample][lane] with 32 lanes, and a phase runs over a cycle of
 * 1200. Comparisons are exact where the arithmetic allows it, and have a tolerance where rounding
 * adds up or fused multiply-adds take part.
 */
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace RendererTest;

namespace
{
    // The equal-tempered frequency of a note, with note 69 at `a`: note 70 gives about 466.16 and
    // note 57 gives 220.
    double hz (int note, double a = 440.0)   { return a * std::pow (2.0, (note - 69) / 12.0); }

    // Phases and increments on a 1/64 grid add exactly in float, so the read positions are known.
    struct RampLane { float phase, increment; };
    // The lanes cover a phase at rest, small steps and the edges of the wrap. 1199.984375 +
    // 0.015625 reaches 1200 exactly and must become 0, while an increment of 1200 is a whole cycle
    // and must leave the phase at 20.
    const RampLane rampLanes[] = {
        { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.5f, 0.25f }, { 599.5f, 0.203125f }, { 1199.5f, 0.125f },
        { 1198.0f, 1.0f }, { 1100.0f, 7.5f }, { 3.0f, 150.0f }, { 10.0f, 1199.5f }, { 20.0f, 1200.0f },
        { 1199.984375f, 0.015625f }, { 600.0f, 600.0f },
    };
}

TEST (VoiceRenderer, RampWaveformGivesEveryLanesSubSamplesExactly)
{
    // Hermite is exact on a straight line: the value at phase p is p + 1, wherever the phase wraps.
    const auto ramp = rampWave();
    for (auto width : allWidths())
        for (int oversampling : { 8, 64 })
        {
            Rig rig (44100.0f, oversampling);
            auto& r = *rig.renderer;
            // With the crossfade off, crossfadeGain has to stay as set below and still scale the
            // output: the odd lanes expect half the level.
            r.crossfadeActive = false;
            for (int i = 0; i < 32; ++i)
            {
                // The 12 entries repeat over the 32 lanes, but the gains change from lane to lane,
                // so a mix-up between lanes does not go unseen.
                const auto& lane = rampLanes[i % std::size (rampLanes)];
                r.wave[i] = ramp->samples;
                r.phase[i] = lane.phase;
                r.currentIncrement[i] = r.targetIncrement[i] = lane.increment;
                r.voiceGain[i] = 0.25f + 0.5f * (float) (i % 3);
                r.crossfadeGain[i] = i % 2 == 0 ? 1.0f : 0.5f;
                r.leftGain[i] = 1.0f - (float) i / 64.0f;
                r.rightGain[i] = (float) i / 32.0f;
            }

            r.render (width, 32);

            for (int i = 0; i < 32; ++i)
            {
                const auto& lane = rampLanes[i % std::size (rampLanes)];
                double phase = lane.phase;
                for (int t = 0; t < oversampling; ++t)
                {
                    // The ramp goes on rising through the guard samples, so phase 1199.5 expects
                    // 1200.5 and not a wrapped value. The factors are multiplied in a fixed order,
                    // gain, crossfade, then side, since equality is exact and float products may
                    // round differently in another order.
                    const float s = (float) (phase + 1.0) * r.voiceGain[i] * r.crossfadeGain[i];
                    ASSERT_EQ (r.subLeft[t][i], s * r.leftGain[i]) << widthName (width) << " lane " << i << " t " << t;
                    ASSERT_EQ (r.subRight[t][i], s * r.rightGain[i]) << widthName (width) << " lane " << i << " t " << t;
                    phase += lane.increment;
                    // One subtraction is enough: the phase is below 1200 and the increment at most
                    // 1200, so the sum stays below 2400. For example 10 + 1199.5 = 1209.5 becomes
                    // 9.5.
                    if (phase >= 1200.0)
                        phase -= 1200.0;
                }
                EXPECT_EQ (r.phase[i], (float) phase) << widthName (width) << " lane " << i;
            }
        }
}

TEST (VoiceRenderer, ReadPositionRoundsToNearestWithTiesToEven)
{
    // One sample of 1 at position 2: phase p is heard at position p + 1, and at the ties the even neighbour
    // leads (at 0.5 the odd one would give 0.1875, at 2.5 it would give 0).
    WaveformRecord pulse;
    pulse.samples[2] = 1.0f;
    struct Case { float phase, value; };
    // Halfway between two samples the four Hermite weights are -1/16, 9/16, 9/16 and -1/16. Phases
    // 0.5 and 1.5 have the pulse next to the read position and give 9/16 = 0.5625; phase 2.5 reads
    // at 3.5, where the pulse is the outer sample, and gives -1/16 = -0.0625.
    const Case cases[] = { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.5625f }, { 1.5f, 0.5625f }, { 2.5f, -0.0625f },
                           { 2.0f, 0.0f }, { 3.0f, 0.0f } };
    for (auto width : allWidths())
    {
        Rig rig;
        auto& r = *rig.renderer;
        for (int i = 0; i < 8; ++i)
        {
            const auto& c = cases[i % std::size (cases)];
            r.wave[i] = pulse.samples;
            r.phase[i] = c.phase;
            r.voiceGain[i] = r.crossfadeGain[i] = r.leftGain[i] = 1.0f;
        }
        r.render (width, 8);
        // Sub-sample 0 is read before the phase advances, so it belongs to the phase set above.
        // Lane 7 repeats the first case.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (r.subLeft[0][i], cases[i % std::size (cases)].value) << widthName (width) << " lane " << i;
    }
}

TEST (VoiceRenderer, ReadsStayInsideTheGuardedCycleAtEveryIncrement)
{
    // Samples past position 1203 are poisoned: a read beyond n + 3 <= 1203 turns the output into NaN. Increments
    // between 1199 and 1200 once grew the phase without bound.
    auto poisoned = sineWave();
    for (int k = 1204; k < WaveformRecord::numSamples; ++k)
        poisoned->samples[k] = std::numeric_limits<float>::quiet_NaN();

    const float increments[] = { 1199.0f, 1199.5f, 1199.99f, 1200.0f, 600.0f, 0.0f, 0.7f, 1199.9999f };
    for (auto width : allWidths())
    {
        Rig rig (44100.0f, 64);
        auto& r = *rig.renderer;
        for (int i = 0; i < 32; ++i)
        {
            rig.start (i, 60, poisoned->samples, 0.0313f * (float) i);
            // This has to come after start(), which sets the increment from the note and would
            // overwrite it.
            r.currentIncrement[i] = increments[i % std::size (increments)];
            // The first eight lanes pair each of the eight increments with a phase just below the
            // wrap; the others keep the spread-out phases from start().
            r.phase[i] = i < 8 ? 1199.99f : r.phase[i];
        }
        // With 64 sub-samples this makes 128000 phase steps per lane, enough for a slow drift out
        // of the cycle to show.
        for (int s = 0; s < 2000; ++s)
        {
            r.render (width, 32);
            for (int i = 0; i < 32; ++i)
            {
                ASSERT_TRUE (std::isfinite (r.subLeft[63][i])) << widthName (width) << " lane " << i << " sample " << s;
                // The bounds are slightly wider than the cycle, to leave room for float rounding
                // at the wrap.
                ASSERT_GE (r.phase[i], -1.0e-3f);
                ASSERT_LE (r.phase[i], 1200.0f);
            }
        }
    }
}

TEST (VoiceRenderer, RetriggeredStartPhaseIsItsPlaceInOneCycle)
{
    // Unison start phases keep running across layers (0.8 per layer at most): 3.2 once read near sample 3840.
    struct Case { float startPhase, expected; };
    // The start phase counts cycles; the whole cycles are dropped and the rest is scaled by 1200.
    // So 3.2 leaves 0.2 and gives 240, -0.25 wraps up to 0.75 and gives 900, and exactly 1 gives
    // 0. A NaN starts at 0.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.5f, 600.0f }, { 0.25f, 300.0f }, { 1.7f, 840.0f }, { 3.2f, 240.0f },
                           { 12.75f, 900.0f }, { -0.25f, 900.0f }, { 1.0f, 0.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    const auto sine = sineWave();
    for (const auto& c : cases)
    {
        Rig rig;
        rig.start (3, 60, sine->samples, c.startPhase);
        EXPECT_NEAR (rig.renderer->phase[3], c.expected, 2.0e-3) << c.startPhase;
        // The near comparison above would accept a phase that rounds up to 1200 itself, which is
        // already outside the cycle, so the upper end is checked strictly.
        EXPECT_LT (rig.renderer->phase[3], 1200.0f) << c.startPhase;

        // A legato note keeps the phase where it is.
        rig.renderer->phase[3] = 123.0f;
        // The `false` after the start phase is what makes this a legato start. The start phase is
        // still passed, and must be ignored.
        rig.renderer->startVoice (3, VoiceEvent::makeNoteOn (1, 64, 100), 1.0f, 0.5f, sine->samples, 0.5f, c.startPhase,
                                  false, 0.5f);
        EXPECT_EQ (rig.renderer->phase[3], 123.0f);
    }
}

TEST (VoiceRenderer, StartVoiceSetsGainsCrossfadeAndIncrement)
{
    const auto sine = sineWave();
    struct Case { float pan, left, right; bool crossfadeActive; float stepBefore, gainAfter; };
    // The left gain is 1 - pan and the right gain is pan, with pan limited to 0 to 1 first. The
    // last two columns are the crossfade step found by startVoice() and the gain it must leave
    // behind.
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f, false, 0.3f, 1.0f },    // crossfade off: full gain, no step
        { 0.0f, 1.0f, 0.0f, true, 0.3f, 0.0f },     // sequenced, stepping in: starts silent
        { 1.0f, 0.0f, 1.0f, true, 1.0f, 1.0f },     // a step of 1 starts at full gain
        { 1.5f, 0.0f, 1.0f, false, 0.0f, 1.0f },    // pans beyond the ends are limited
        { -0.5f, 1.0f, 0.0f, false, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        auto& r = *rig.renderer;
        r.crossfadeActive = c.crossfadeActive;
        // The step has to be in place before the start, because startVoice() chooses the starting
        // gain from it.
        r.crossfadeStep[2] = c.stepBefore;
        r.startVoice (2, VoiceEvent::makeNoteOn (1, 69, 90), 0.7f, c.pan, sine->samples, 0.5f, 0.0f, true, 0.5f);
        EXPECT_EQ (r.leftGain[2], c.left) << c.pan;
        EXPECT_EQ (r.rightGain[2], c.right) << c.pan;
        EXPECT_EQ (r.crossfadeGain[2], c.gainAfter) << c.pan;
        // The gain is taken as passed in: the event's velocity of 90 does not scale it here.
        EXPECT_EQ (r.voiceGain[2], 0.7f);
        EXPECT_EQ (r.note[2], 69);
        EXPECT_EQ (r.wave[2], sine->samples);
        EXPECT_FLOAT_EQ (r.frequency[2], 440.0f);
        // With no glide the increment starts at its target instead of moving there.
        EXPECT_EQ (r.currentIncrement[2], r.targetIncrement[2]);
    }

    // A missing waveform plays silence rather than reading nowhere.
    Rig rig;
    rig.start (0, 69, nullptr);
    rig.renderer->render (DspCpu::Width::scalar, 1);
    EXPECT_EQ (rig.renderer->subLeft[0][0], 0.0f);
}

TEST (VoiceRenderer, IncrementsFromFrequencyRateAndOversampling)
{
    struct Case { const char* what; float aFrequency, sampleRate; int oversampling; float expected; };
    // The increment is frequency / (rate * oversampling) * 1200, the part of the cycle crossed in
    // one sub-sample. An increment of 1200 is still accepted; 400000 Hz would give about 1361 and
    // is replaced by 600, as is an infinite frequency. A NaN gives 0, so the phase stands still.
    const Case cases[] = {
        { "60 Hz at 44.1 kHz x8", 60.0f, 44100.0f, 8, (float) (60.0 / 352800.0 * 1200.0) },   // ~0.204
        { "440 Hz at 96 kHz x64", 440.0f, 96000.0f, 64, (float) (440.0 / 6144000.0 * 1200.0) },
        { "exactly the cycle", 352800.0f, 44100.0f, 8, 1200.0f },
        { "above the cycle", 400000.0f, 44100.0f, 8, 600.0f },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 44100.0f, 8, 0.0f },
        { "infinite", std::numeric_limits<float>::infinity(), 44100.0f, 8, 600.0f },
    };
    const auto sine = sineWave();
    for (const auto& c : cases)
    {
        Rig rig (c.sampleRate, c.oversampling);
        // Note 69 plays the tuning reference itself, so aFrequency sets the tested frequency
        // directly.
        rig.aFrequency = c.aFrequency;
        rig.start (0, 69, sine->samples);
        EXPECT_FLOAT_EQ (rig.renderer->targetIncrement[0], c.expected) << c.what;
        EXPECT_EQ (rig.renderer->currentIncrement[0], rig.renderer->targetIncrement[0]) << c.what;
    }

    // Fine, wheel and pitch envelope all at their lowest give a negative frequency: the phase stops.
    Rig rig;
    // Each offset is counted in Hz from 440: the wheel and the envelope take off 412.5 each and
    // fine about 24.7, which leaves about -409.7.
    rig.fine = 0.0f;
    rig.bendRange = 1.0f;
    rig.bend = -1.0f;
    rig.pitchEnvelope = 0.0f;
    rig.renderer->pitchEnvelopeValue[0] = 1.0f;
    rig.start (0, 69, sine->samples);
    EXPECT_LT (rig.renderer->frequency[0], 0.0f);
    EXPECT_EQ (rig.renderer->targetIncrement[0], 0.0f);
}

TEST (VoiceRenderer, FrequencySumsWheelFineAndPitchEnvelope)
{
    struct Case
    {
        const char* what;
        float bendRange, bend, masterFine, fineA, fineB, envelopeAmount, envelope, a;
        double expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The sources add offsets in Hz to the note's frequency; they do not multiply it. Half a wheel
    // at 12 semitones is 440 + 0.5 * (880 - 440) = 660, not the 622 of six semitones, and half an
    // envelope at +48 is 440 + 0.5 * 6600 = 3740. The three fine values are summed before limiting
    // to one semitone: 1 + 0.5 + 1 plays as 1, and 1 - 0.5 - 0.5 cancels out. A range or amount
    // that is NaN adds nothing.
    const Case cases[] = {
        { "plain", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 440.0 },
        { "tuning reference", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 432.0f, 432.0 },
        { "wheel up, 12", 0.25f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 880.0 },
        { "wheel down, 12", 0.25f, -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 220.0 },
        { "wheel half up, 12", 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 660.0 },
        { "wheel up, 48", 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 7040.0 },
        { "wheel down, 48", 1.0f, -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 27.5 },
        { "wheel range off", 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 440.0 },
        { "wheel range not a number", nan, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 440.0 },
        { "wheel range beyond 48", 3.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, 7040.0 },
        { "master fine up", 0.25f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, hz (70) },
        { "master fine down", 0.25f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 440.0f, hz (68) },
        { "layer fine half", 0.25f, 0.0f, 0.5f, 0.75f, 0.5f, 0.5f, 0.0f, 440.0f, 440.0 + (hz (70) - 440.0) * 0.5 },
        { "fine sum limited", 0.25f, 0.0f, 1.0f, 0.75f, 1.0f, 0.5f, 0.0f, 440.0f, hz (70) },
        { "fine sum limited down", 0.25f, 0.0f, 0.0f, 0.25f, 0.0f, 0.5f, 0.0f, 440.0f, hz (68) },
        { "fines cancel", 0.25f, 0.0f, 1.0f, 0.25f, 0.25f, 0.5f, 0.0f, 440.0f, 440.0 },
        { "envelope -48, full", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 440.0f, 27.5 },
        { "envelope +48, full", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 440.0f, 7040.0 },
        { "envelope +48, half", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 440.0f, 3740.0 },
        { "envelope amount none", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 440.0f, 440.0 },
        { "envelope amount not a number", 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, nan, 1.0f, 440.0f, 440.0 },
        { "all summed", 0.25f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 440.0f, 880.0 + (hz (70) - 440.0) + 3300.0 },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.bendRange = c.bendRange;
        rig.bend = c.bend;
        rig.fine = c.masterFine;
        rig.pitchEnvelope = c.envelopeAmount;
        rig.aFrequency = c.a;
        auto& r = *rig.renderer;
        // The lane is set up by hand, without start(), since computeFrequency() needs just these
        // fields and the values the Rig holds. Using lane 5 also shows that the lane's own entries
        // are read.
        r.note[5] = 69;
        r.fineA[5] = c.fineA;
        r.fineB[5] = c.fineB;
        r.pitchEnvelopeValue[5] = c.envelope;
        EXPECT_NEAR (r.computeFrequency (5), c.expected, c.expected * 1.0e-12) << c.what;
    }
}

TEST (VoiceRenderer, EveryWholeStepOfWheelRangeAndPitchEnvelopeDecodesToItsSemitones)
{
    // The parameters store k / 48 ("Pitch Bend", 0 to 48) and (k + 48) / 96 ("L.PEnv", -48 to 48) as floats.
    for (int k = 0; k <= 48; ++k)
    {
        Rig rig;
        // A float holds k / 48 with an error of up to a few parts in 1e8, far more than the
        // tolerance of 1.0e-12 would forgive in the pitch. The test therefore passes only if the
        // range is rounded to whole semitones before use.
        rig.bendRange = (float) (k / 48.0);
        rig.bend = 1.0f;
        rig.renderer->note[0] = 60;
        EXPECT_NEAR (rig.renderer->computeFrequency (0), hz (60 + k), hz (60 + k) * 1.0e-12) << "Pitch Bend " << k;
    }
    for (int k = -48; k <= 48; ++k)
    {
        Rig rig;
        // An amount of 0.5 is k = 0 and bends by nothing; 0 is -48 and 1 is +48. The envelope
        // stands at 1 so that the whole amount is heard.
        rig.pitchEnvelope = (float) ((k + 48) / 96.0);
        rig.renderer->note[0] = 60;
        rig.renderer->pitchEnvelopeValue[0] = 1.0f;
        EXPECT_NEAR (rig.renderer->computeFrequency (0), hz (60 + k), hz (60 + k) * 1.0e-12) << "L.PEnv " << k;
    }
}

TEST (VoiceRenderer, FrequenciesFollowThePitchEnvelopeEvery101SamplesBelowTheVoiceCount)
{
    // The voice count is 4, but eight lanes are started, so lanes 4 to 7 show that updates stop at
    // the count.
    Rig rig (44100.0f, 8, 4);
    rig.pitchEnvelope = 1.0f;
    const auto sine = sineWave();
    for (int i = 0; i < 8; ++i)
        rig.start (i, 60, sine->samples);

    float outputs[32] {};
    std::vector<int> updates;
    float last = rig.renderer->frequency[0];
    for (int call = 0; call < 305; ++call)
    {
        // The envelope output rises with every call, so an update cannot leave the frequency as it
        // was and go unnoticed.
        for (auto& o : outputs)
            o = (float) (call + 1) / 1000.0f;
        rig.renderer->updateFrequencies (outputs);
        if (rig.renderer->frequency[0] != last)
            updates.push_back (call);
        last = rig.renderer->frequency[0];
        EXPECT_EQ (rig.renderer->frequency[4], rig.renderer->frequency[7]);   // above the voice count: untouched
    }
    // The first call updates at once and the next ones follow 101 calls apart, so a voice does not
    // wait for its first pitch.
    EXPECT_EQ (updates, (std::vector<int> { 0, 101, 202, 303 }));
    // The last update was call 303, which was given 304/1000; call 304 came with a higher value
    // that must not have been taken over yet.
    EXPECT_FLOAT_EQ (rig.renderer->pitchEnvelopeValue[3], 304.0f / 1000.0f);
    EXPECT_EQ (rig.renderer->pitchEnvelopeValue[4], 0.0f);
}

TEST (VoiceRenderer, GlideMovesTheIncrementOncePerSample)
{
    for (auto width : allWidths())
    {
        Rig rig (44100.0f, 64);
        rig.glide = 0.5f;
        // The engine is updated after the glide is set, so that the coefficient used below comes
        // from the new setting.
        rig.engine.update (44100.0f, 32, &rig.fine, &rig.bendRange, &rig.glide, &rig.bend, 1.0f);
        auto& r = *rig.renderer;
        for (int i = 0; i < 8; ++i)
        {
            r.currentIncrement[i] = 1.0f;
            r.targetIncrement[i] = 2.0f;
        }
        const int samples = 500;
        for (int s = 0; s < samples; ++s)
            r.render (width, 8);
        // The gap to the target starts at 1 and shrinks by the factor 1 - glideCoefficient per
        // sample. Were the glide applied per sub-sample, the exponent would be 500 * 64 = 32000
        // and the gap would be far smaller.
        const double expectedGap = std::pow (1.0 - (double) rig.engine.glideCoefficient, samples);
        EXPECT_NEAR (2.0 - r.currentIncrement[7], expectedGap, 1.0e-4) << widthName (width);

        // A new note with glide on keeps the gliding increment; only the target moves.
        const float before = r.currentIncrement[0];
        // The missing waveform does no harm here: the lane is silent, and just its increments are
        // looked at.
        rig.start (0, 90, nullptr);
        EXPECT_EQ (r.currentIncrement[0], before);
        EXPECT_NE (r.targetIncrement[0], 2.0f);
    }
}

TEST (VoiceRenderer, CrossfadeStepsOncePerSampleWithinZeroAndOne)
{
    for (auto width : allWidths())
    {
        Rig rig;
        auto& r = *rig.renderer;
        r.crossfadeActive = true;
        const float steps[8] = { 0.3f, -0.3f, 0.04f, -0.04f, 0.0f, 1.0f, -1.0f, 0.5f };
        for (int i = 0; i < 8; ++i)
        {
            r.crossfadeGain[i] = 0.5f;
            r.crossfadeStep[i] = steps[i];
        }
        for (int s = 0; s < 3; ++s)
            r.render (width, 8);
        // Three steps from 0.5: +0.3 would reach 1.4 and stops at 1, -0.3 would reach -0.4 and
        // stops at 0, and 0.04 ends at 0.62 without touching a limit. A step of 0 stays at 0.5.
        const float expected[8] = { 1.0f, 0.0f, 0.5f + 0.04f + 0.04f + 0.04f, 0.5f - 0.04f - 0.04f - 0.04f, 0.5f,
                                    1.0f, 0.0f, 1.0f };
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (r.crossfadeGain[i], expected[i], 1.0e-6) << widthName (width) << " lane " << i;
    }
}

TEST (VoiceRenderer, MergeTypesDecodeToModeAndBoost)
{
    struct Case { float mergeType; bool add; float boost; };
    // The stored values are matched exactly, with no rounding to the nearest: the next float above
    // 0.12 already falls back to plain adding, as do 0.5, 1.0 and a negative 0.32.
    const Case cases[] = {
        { 0.0f, true, 1.0f }, { 0.12f, true, 2.0f }, { 0.22f, true, 4.0f }, { 0.32f, false, 1.0f },
        { 0.42f, false, 2.0f }, { 0.62f, false, 4.0f }, { 1.0f, true, 1.0f }, { 0.5f, true, 1.0f },
        { 0.52f, true, 1.0f }, { std::nextafter (0.12f, 1.0f), true, 1.0f }, { -0.32f, true, 1.0f },
    };
    for (const auto& c : cases)
    {
        VoiceRenderer r;
        // Both fields start with wrong values, the opposite mode and a boost no type gives, so a
        // fallback that leaves a field alone is caught.
        r.addMode = ! c.add;
        r.boost = 8.0f;
        r.setMergeType (c.mergeType);
        EXPECT_EQ (r.addMode, c.add) << c.mergeType;
        EXPECT_EQ (r.boost, c.boost) << c.mergeType;
    }
}

TEST (VoiceRenderer, LayersMergeByAddingOrMultiplying)
{
    // Every layer's right channel is the negated left, so the right column shows how often it multiplied.
    struct Layer { float mergeType, value, secondValue; bool sequenced; };
    struct Case { const char* what; std::vector<Layer> layers; float left, right; };
    // Taps start at 0, so a multiplying first layer gives 0 * 0.5 = 0. The boost applies to the
    // layer before it is merged: 0.5 + 2 * 0.25 = 1 when adding, 0.5 * (2 * 0.5) = 0.5 when
    // multiplying. A sequenced layer first sums its two renderers: (0.25 + 0.5) * 2 = 1.5. One
    // multiplication turns the right side positive, since it is a negative times a negative.
    const Case cases[] = {
        { "one adding layer", { { 0.0f, 0.5f, 0, false } }, 0.5f, -0.5f },
        { "multiplying first layer is silent", { { 0.32f, 0.5f, 0, false } }, 0.0f, 0.0f },
        { "multiply, then add", { { 0.62f, 0.5f, 0, false }, { 0.0f, 0.25f, 0, false } }, 0.25f, -0.25f },
        { "add, add x2", { { 0.0f, 0.5f, 0, false }, { 0.12f, 0.25f, 0, false } }, 1.0f, -1.0f },
        { "add, add x4", { { 0.0f, 0.5f, 0, false }, { 0.22f, 0.25f, 0, false } }, 1.5f, -1.5f },
        { "sum, then multiply", { { 0.0f, 0.5f, 0, false }, { 0.0f, 0.25f, 0, false }, { 0.32f, 0.5f, 0, false } }, 0.375f, 0.375f },
        { "add, multiply x2", { { 0.0f, 0.5f, 0, false }, { 0.42f, 0.5f, 0, false } }, 0.5f, 0.5f },
        { "add, multiply x4", { { 0.0f, 0.5f, 0, false }, { 0.62f, 0.5f, 0, false } }, 1.0f, 1.0f },
        { "stored 1.0 adds", { { 1.0f, 0.5f, 0, false } }, 0.5f, -0.5f },
        { "sequenced: both renderers, x2", { { 0.12f, 0.25f, 0.5f, true } }, 1.5f, -1.5f },
        { "sequenced multiply x2", { { 0.0f, 1.0f, 0, false }, { 0.42f, 0.25f, 0.5f, true } }, 1.5f, 1.5f },
    };
    for (auto width : allWidths())
        for (const auto& c : cases)
        {
            ZoneVoiceEngine engine;
            engine.oversampling = 16;
            // The alignment of 32 bytes is the size of an AVX register.
            alignas (32) float tapLeft[64][32], tapRight[64][32];
            for (int t = 0; t < 64; ++t)
                for (int i = 0; i < 32; ++i)
                    tapLeft[t][i] = tapRight[t][i] = t < 16 ? 0.0f : 9.0f;   // beyond the taps in use: untouched

            for (const auto& layer : c.layers)
            {
                VoiceRenderer* first = engine.addRenderer();
                VoiceRenderer* second = layer.sequenced ? engine.addRenderer() : nullptr;
                first->setMergeType (layer.mergeType);
                if (second != nullptr)
                    second->setMergeType (0.22f);   // the second renderer's own mode is not used
                for (int t = 0; t < 64; ++t)
                    for (int i = 0; i < 32; ++i)
                    {
                        first->subLeft[t][i] = layer.value;
                        first->subRight[t][i] = -layer.value;
                        if (second != nullptr)
                        {
                            second->subLeft[t][i] = layer.secondValue;
                            second->subRight[t][i] = -layer.secondValue;
                        }
                    }
                // The first renderer's merge type governs the pair, and 21 is chosen because it is
                // no multiple of a vector's 4 or 8 lanes.
                first->mergeInto (tapLeft, tapRight, second, width, 21);
            }

            // The vector widths work on whole groups, so 21 lanes become 24 for both SSE2 and AVX;
            // the scalar path stops at 21. Lanes and taps past that must keep their starting
            // values.
            const int lanes = width == DspCpu::Width::scalar ? 21 : 24;
            for (int t = 0; t < 64; ++t)
                for (int i = 0; i < 32; ++i)
                {
                    const bool used = t < 16 && i < lanes;
                    const float idle = t < 16 ? 0.0f : 9.0f;
                    ASSERT_EQ (tapLeft[t][i], used ? c.left : idle) << c.what << " " << widthName (width) << " t " << t << " lane " << i;
                    ASSERT_EQ (tapRight[t][i], used ? c.right : idle) << c.what << " " << widthName (width) << " t " << t << " lane " << i;
                }
        }
}

TEST (VoiceRenderer, RenderIntoGivesWhatRenderThenMergeGives)
{
    // The one-pass render of a static layer against render(), then clearing the taps for a first layer, then
    // mergeInto(): bit for bit at every width, every merge type, first or later layer. A first layer finds
    // the taps holding anything (here NaN): an adding one overwrites them, a multiplying one clears them.
    const float mergeTypes[] = { 0.0f, 0.12f, 0.22f, 0.32f, 0.42f, 0.62f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    alignas (32) static float oneLeft[64][32], oneRight[64][32], twoLeft[64][32], twoRight[64][32];
    for (auto width : allWidths())
        for (int voices : { 1, 8, 24, 32 })
            for (float mergeType : mergeTypes)
                for (bool firstLayer : { true, false })
                {
                    // The seed leaves out the width, so the different widths are tested on the
                    // same lane data.
                    RandomLanes lanes ((std::uint32_t) voices * 31u + (std::uint32_t) (mergeType * 100.0f));
                    Rig rig (48000.0f, 16, voices);
                    const int laneCount = DspCpu::roundedLanes (width, voices);   // as the zone renders
                    lanes.fill (*rig.renderer);
                    rig.renderer->setMergeType (mergeType);
                    // The copy is taken after the lanes and the merge type are set, so both
                    // renderers start from the same state.
                    auto separate = std::make_unique<VoiceRenderer> (*rig.renderer);
                    std::uniform_real_distribution<float> earlier (-1.0f, 1.0f);
                    for (int t = 0; t < 64; ++t)
                        for (int i = 0; i < 32; ++i)
                        {
                            // Just the region to be rendered gets NaN. The rest holds ordinary
                            // values, equal in both pairs of buffers, so a stray write outside the
                            // region shows up in the comparison.
                            const bool used = t < 16 && i < laneCount;
                            oneLeft[t][i] = twoLeft[t][i] = used && firstLayer ? nan : earlier (lanes.random);
                            oneRight[t][i] = twoRight[t][i] = used && firstLayer ? nan : earlier (lanes.random);
                        }

                    // The second sample counts as a later layer in both cases, so a first layer is
                    // also checked when it merges onto finished taps.
                    for (int s = 0; s < 2; ++s)
                    {
                        rig.renderer->renderInto (oneLeft, oneRight, firstLayer && s == 0, width, laneCount);
                        separate->render (width, laneCount);
                        // This has to stand between render() and mergeInto(): merging onto NaN
                        // would leave NaN, whether by adding or by multiplying.
                        if (firstLayer && s == 0)
                            VoiceRenderer::clearTaps (twoLeft, twoRight, 16, laneCount);
                        separate->mergeInto (twoLeft, twoRight, nullptr, width, laneCount);
                    }

                    const auto where = [&] { return ::testing::Message() << widthName (width) << " voices " << voices
                                                                         << " merge " << mergeType << " first " << firstLayer; };
                    // Comparing bytes is stricter than comparing floats: it tells -0 from 0, and
                    // the whole arrays are covered, unused lanes included.
                    ASSERT_EQ (std::memcmp (oneLeft, twoLeft, sizeof oneLeft), 0) << where();
                    ASSERT_EQ (std::memcmp (oneRight, twoRight, sizeof oneRight), 0) << where();
                    // The one-pass render must also leave its sub-samples and phases as render()
                    // does, not just the right sum in the taps.
                    ASSERT_EQ (std::memcmp (rig.renderer->subLeft, separate->subLeft, sizeof separate->subLeft), 0) << where();
                    ASSERT_EQ (std::memcmp (rig.renderer->subRight, separate->subRight, sizeof separate->subRight), 0) << where();
                    ASSERT_EQ (std::memcmp (rig.renderer->phase, separate->phase, sizeof separate->phase), 0) << where();
                }
}

TEST (VoiceRenderer, VectorRenderMatchesTheScalarReference)
{
    // SSE2 keeps the reference's order of operations: bit-exact. AVX interpolates with fused multiply-adds:
    // the sub-samples may differ by rounding (within 2e-6 at output scale 1, 1.2e-7 measured); phases stay exact.
    const float avxTolerance = 2.0e-6f;
    float worst = 0.0f;
    for (auto width : vectorWidths())
        for (int voices : voiceCounts)
            for (int oversampling : oversamplingFactors)
                for (bool glide : { false, true })
                    for (std::uint32_t seed = 1; seed <= 3; ++seed)
                    {
                        RandomLanes lanes (seed * 7919u + (std::uint32_t) voices);
                        Rig rig (48000.0f, oversampling, voices);
                        rig.glide = glide ? 0.3f : 0.0f;
                        rig.engine.glideCoefficient = glide ? 0.05f : 0.0f;
                        lanes.fill (*rig.renderer);
                        // The reference is a copy made after the random fill, so both start from
                        // the same phases, gains and increments.
                        auto reference = std::make_unique<VoiceRenderer> (*rig.renderer);

                        const int laneCount = DspCpu::roundedLanes (width, voices);
                        for (int s = 0; s < 3; ++s)
                        {
                            // The vector render gets the plain voice count and rounds it up
                            // itself. The reference gets the rounded count, so that the extra
                            // lanes have something to be compared with.
                            rig.renderer->render (width, voices);
                            reference->render (DspCpu::Width::scalar, laneCount);
                        }

                        const auto& v = *rig.renderer;
                        const auto& r = *reference;
                        for (int i = 0; i < laneCount; ++i)
                        {
                            const auto where = [&] { return ::testing::Message() << widthName (width) << " voices " << voices
                                                                                 << " x" << oversampling << " glide " << glide
                                                                                 << " seed " << seed << " lane " << i; };
                            // State that carries over to the next sample is compared exactly at
                            // AVX too, since a small difference there would grow from sample to
                            // sample.
                            ASSERT_EQ (v.phase[i], r.phase[i]) << where();
                            ASSERT_EQ (v.phaseCarry[i], r.phaseCarry[i]) << where();
                            ASSERT_EQ (v.currentIncrement[i], r.currentIncrement[i]) << where();
                            ASSERT_EQ (v.crossfadeGain[i], r.crossfadeGain[i]) << where();
                            for (int t = 0; t < oversampling; ++t)
                            {
                                if (width == DspCpu::Width::sse2)
                                {
                                    ASSERT_EQ (v.subLeft[t][i], r.subLeft[t][i]) << where() << " t " << t;
                                    ASSERT_EQ (v.subRight[t][i], r.subRight[t][i]) << where() << " t " << t;
                                }
                                else
                                {
                                    worst = std::max (worst, std::fabs (v.subLeft[t][i] - r.subLeft[t][i]));
                                    ASSERT_NEAR (v.subLeft[t][i], r.subLeft[t][i], avxTolerance) << where() << " t " << t;
                                    ASSERT_NEAR (v.subRight[t][i], r.subRight[t][i], avxTolerance) << where() << " t " << t;
                                }
                            }
                        }
                        // Lanes past the rounded group were not rendered and must still hold the 0
                        // they began with.
                        for (int i = laneCount; i < 32; ++i)
                            ASSERT_EQ (v.subLeft[0][i], 0.0f) << "lanes beyond the group stay untouched";
                    }
    // The number follows the left side of AVX runs, so it stays 0 on a machine without AVX.
    recordNumber ("avx_worst_difference", worst);
}

TEST (VoiceRenderer, PitchOfEveryNoteIsExactAtEveryQualityAndRate)
{
    // Notes 21 to 108 on a sine, measured from the decimated output by the upward zero crossings over half a
    // second: within 0.01 cent of A440 equal temperament. The old wrap at 1199 played 1.44 cents sharp.
    const auto sine = sineWave();
    double worstCents = 0.0;
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (int oversampling : oversamplingFactors)
            for (int firstNote = 21; firstNote <= 108; firstNote += 32)
            {
                Rig rig (rate, oversampling);
                // The groups start at notes 21, 53 and 85; the last one holds just 24 notes, 85 to
                // 108, and the lanes after them stay unused.
                const int notes = std::min (32, 109 - firstNote);
                for (int i = 0; i < notes; ++i)
                    rig.start (i, firstNote + i, sine->samples);

                alignas (32) static float tapLeft[64][32], tapRight[64][32];
                alignas (32) float laneLeft[32] {}, laneRight[32] {};
                float zeros[32] {};
                double previous[32] {}, firstCrossing[32], lastCrossing[32];
                int crossings[32] {};
                const int samples = (int) rate / 2;
                for (int s = 0; s < samples; ++s)
                {
                    // One output sample takes these steps in order: update the frequencies, render
                    // the sub-samples, clear the taps, merge, decimate. The envelope outputs are
                    // zeros, so they add nothing to the pitch.
                    rig.renderer->updateFrequencies (zeros);
                    rig.renderer->render (bestWidth(), 32);
                    for (int t = 0; t < oversampling; ++t)
                        for (int i = 0; i < 32; ++i)
                            tapLeft[t][i] = tapRight[t][i] = 0.0f;
                    // Merging adds to what the taps hold, so without the clearing above the
                    // samples would pile up.
                    rig.renderer->mergeInto (tapLeft, tapRight, nullptr, bestWidth(), 32);
                    rig.renderer->decimate (tapLeft, tapRight, laneLeft, laneRight, bestWidth(), 32);
                    for (int i = 0; i < notes; ++i)
                    {
                        const double y = laneLeft[i];
                        // The first 200 samples are skipped so that the start of the output does
                        // not count as a crossing.
                        if (s > 200 && previous[i] < 0.0 && y >= 0.0)
                        {
                            // The crossing is placed on the straight line between the two samples:
                            // from -0.25 to 0.75 it lies a quarter of the way, at s - 1 + 0.25.
                            const double when = s - 1 + previous[i] / (previous[i] - y);
                            if (crossings[i]++ == 0)
                                firstCrossing[i] = when;
                            lastCrossing[i] = when;
                        }
                        previous[i] = y;
                    }
                }
                for (int i = 0; i < notes; ++i)
                {
                    // The lowest note, 27.5 Hz, has about 13 cycles in half a second, so 10 is
                    // within reach. Stopping here also keeps the division below from running on a
                    // lane with too few crossings.
                    ASSERT_GE (crossings[i], 10) << "note " << firstNote + i;
                    // A count of n crossings spans n - 1 periods. Measuring from the first to the
                    // last spreads the error of a single crossing over the whole stretch.
                    const double measured = (crossings[i] - 1) * (double) rate / (lastCrossing[i] - firstCrossing[i]);
                    // There are 1200 cents to an octave, so 0.01 cent is a frequency error of
                    // about 6 parts in a million.
                    const double cents = 1200.0 * std::log2 (measured / hz (firstNote + i));
                    worstCents = std::max (worstCents, std::fabs (cents));
                    EXPECT_LT (std::fabs (cents), 0.01) << "note " << firstNote + i << " at " << rate << " x" << oversampling;
                }
            }
    recordNumber ("worst_cents", worstCents);
}

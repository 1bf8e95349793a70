/*
 * Checks what a layer writes into its two voice renderers when a note starts and when its step
 * sequence moves on. A bound layer is filled with values, a note is started on one lane, and the
 * renderer arrays are then read at that lane's index. The sequenced tests restart the lane first
 * and then run the layer to its next step change, which hands the lane to the other renderer. Only
 * the crossfade test renders, to count how long the old step stays audible.
 */
#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/VoiceRenderer.h"
#include "SequencerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SequencerTestSupport;

namespace
{
    std::unique_ptr<LayerRecord> staticLayer()   { return std::make_unique<LayerRecord>(); }
}

TEST (LayerNoteStart, StepVoiceTakesTheLayerAndStepValues)
{
    struct Case
    {
        const char* name;
        bool unison;
        float mute;
        int note, layerTune, stepTune;
        int expectedNote;
        float expectedGain, expectedPan;
    };
    // Tuning is applied in two stages, each limited to the note range. 100 + 48 is held at 127
    // before the step's -12 gives 115; a single limit at the end would give 127. At the bottom, 20
    // - 12 - 24 is -16 and ends at 0.
    const Case cases[] = {
        { "layer +12 and step -12 cancel", false, 1.0f, 60, 12, -12, 60, 0.4f, 0.4f },
        { "step tune alone", false, 1.0f, 60, 0, 7, 67, 0.4f, 0.4f },
        { "layer then step, below the bottom", false, 1.0f, 20, -12, -24, 0, 0.4f, 0.4f },
        { "clamped at the top before the step", false, 1.0f, 100, 48, -12, 115, 0.4f, 0.4f },
        { "muted layer runs at zero gain", false, 0.0f, 60, 0, 0, 60, 0.0f, 0.4f },
        { "unison takes the lane's volume and pan", true, 1.0f, 60, 0, 0, 60, 0.7f, 0.9f },
    };
    for (const auto& c : cases)
    {
        BoundLayer bound (staticLayer());
        auto& layer = *bound.layer;
        layer.volume = 0.5f;
        layer.mute = c.mute;
        layer.pan = 0.2f;
        layer.fine = 0.3f;
        layer.tune = numberStep (c.layerTune, -48, 48);
        auto& step = layer.steps[0];
        step.volume = 0.8f;
        step.pan = 0.6f;
        step.fine = 0.5f;
        step.tune = numberStep (c.stepTune, -48, 48);
        step.wave = numberStep (24, 0, 48);

        // Lane 6 differs from 0 so that a write to the wrong lane shows. Without unison the gain
        // is 0.5 * 0.8 = 0.4 and the pan the mean of 0.2 and 0.6; with unison the 0.7 and 0.9
        // passed here replace them.
        layer.startNote (noteOnLane (c.note, 6), 0.35f, 0.7f, 0.9f, 0.25f, true, c.unison, testRate);

        const auto& r = bound.renderer (0);
        EXPECT_EQ (r.note[6], c.expectedNote) << c.name;
        EXPECT_FLOAT_EQ (r.voiceGain[6], c.expectedGain) << c.name;
        EXPECT_FLOAT_EQ (r.rightGain[6], c.expectedPan) << c.name;
        EXPECT_FLOAT_EQ (r.leftGain[6], 1.0f - c.expectedPan) << c.name;
        EXPECT_EQ (r.wave[6], bound.waves[23].samples) << c.name;   // 24 of 0..48 is waveform 23 of 0..47
        // The mean of the layer's 0.3 and the step's 0.5; the 0.35 passed to the note start
        // arrives separately in fineB.
        EXPECT_FLOAT_EQ (r.fineA[6], 0.4f) << c.name;
        EXPECT_FLOAT_EQ (r.fineB[6], 0.35f) << c.name;
        EXPECT_FLOAT_EQ (r.phase[6], 0.25f * VoiceRenderer::cycleLength) << c.name;
        EXPECT_FALSE (r.crossfadeActive) << c.name;   // a static layer plays at full gain
        EXPECT_EQ (r.crossfadeGain[6], 1.0f) << c.name;
    }
}

TEST (LayerNoteStart, LegatoRetunesWithoutRestartingThePhase)
{
    BoundLayer bound (staticLayer());
    auto& layer = *bound.layer;
    layer.startNote (noteOnLane (60, 0), 0.5f, 1.0f, 0.5f, 0.25f, true, false, testRate);
    auto& r = bound.renderer (0);
    // A value no note start here would produce, so finding it again proves the phase was left
    // alone.
    r.phase[0] = 123.0f;

    // The flag after the phase argument decides: false changes the note but ignores the 0.75, true
    // moves the phase there.
    layer.startNote (noteOnLane (64, 0), 0.5f, 1.0f, 0.5f, 0.75f, false, false, testRate);
    EXPECT_EQ (r.note[0], 64);
    EXPECT_EQ (r.phase[0], 123.0f);

    layer.startNote (noteOnLane (62, 0), 0.5f, 1.0f, 0.5f, 0.75f, true, false, testRate);
    EXPECT_EQ (r.note[0], 62);
    EXPECT_FLOAT_EQ (r.phase[0], 0.75f * VoiceRenderer::cycleLength);
}

TEST (LayerNoteStart, SequencedRestartStartsOnTheFirstRendererAndCrossfades)
{
    BoundLayer bound (makeSequencedLayer (3, forwards));
    auto& r0 = bound.renderer (0);
    auto& r1 = bound.renderer (1);
    // Leaves the second renderer looking as if it were in the middle of a fade, which the restart
    // has to clear.
    r1.crossfadeGain[2] = 0.6f;
    r1.crossfadeStep[2] = -0.1f;
    restartLane (*bound.layer, 2);

    EXPECT_TRUE (r0.crossfadeActive);
    EXPECT_TRUE (r1.crossfadeActive);
    EXPECT_EQ (r0.crossfadeGain[2], 1.0f);
    EXPECT_EQ (r0.crossfadeStep[2], 0.0f);
    EXPECT_EQ (r1.crossfadeGain[2], 0.0f);
    EXPECT_EQ (r1.crossfadeStep[2], 0.0f);
    EXPECT_EQ (r0.voiceGain[2], 1.0f);
    EXPECT_EQ (r1.voiceGain[2], 0.0f);   // the second renderer waits for the first step change
}

// With two renderers the outgoing step keeps its own note, wave and gain while the incoming one
// starts beside it. The second change wraps from step 1 to step 0 and returns to renderer 0.
TEST (LayerNoteStart, EachStepChangeRestartsTheNoteOnTheOtherRenderer)
{
    BoundLayer bound (makeSequencedLayer (2, forwards));
    auto& layer = *bound.layer;
    layer.steps[0].tune = numberStep (0, -48, 48);
    layer.steps[0].wave = numberStep (0, 0, 48);
    layer.steps[1].tune = numberStep (5, -48, 48);
    layer.steps[1].wave = numberStep (48, 0, 48);
    layer.steps[1].volume = 0.5f;
    restartLane (layer, 0);

    ASSERT_GT (samplesToNextChange (layer, 0, 1000), 0);
    EXPECT_EQ (layer.activeRenderer[0], 1);
    // The held note 60 plus the step's tune of 5.
    EXPECT_EQ (bound.renderer (1).note[0], 65);
    EXPECT_EQ (bound.renderer (1).wave[0], bound.waves[47].samples);
    EXPECT_FLOAT_EQ (bound.renderer (1).voiceGain[0], 0.5f);
    EXPECT_EQ (bound.renderer (0).note[0], 60);   // the old step fades out as it was

    ASSERT_GT (samplesToNextChange (layer, 0, 1000), 0);
    EXPECT_EQ (layer.activeRenderer[0], 0);
    EXPECT_EQ (bound.renderer (0).wave[0], bound.waves[0].samples);
}

TEST (LayerNoteStart, OneStepRandomLayerRestartsItsNoteAtEveryChange)
{
    BoundLayer bound (makeSequencedLayer (1, randomOrder));
    auto& layer = *bound.layer;
    restartLane (layer, 1);
    for (int change = 0; change < 6; ++change)
    {
        // The idle renderer is chosen before the change, because the change makes it the active
        // one. Its gain and phase get stale values that only a real note start overwrites; the
        // step index stays 0 and could not reveal a skipped restart.
        auto& next = bound.renderer (1 - layer.activeRenderer[1]);
        next.voiceGain[1] = 0.0f;
        next.phase[1] = 77.0f;
        ASSERT_GT (samplesToNextChange (layer, 1, 1000), 0) << change;
        EXPECT_EQ (layer.currentStep[1], 0);
        EXPECT_EQ (next.voiceGain[1], 1.0f) << change;
        EXPECT_EQ (next.phase[1], 0.0f) << change;
    }
}

TEST (LayerNoteStart, CrossfadeLengthsAtAStepChange)
{
    // The clock ticks every 4 samples (rate 0.25); a step lasts one tick unless "S.Time" says more.
    struct Case
    {
        const char* name;
        float crossfade;
        int stepTicks;
        float oldStep, newGain, newStep;
        int samplesToSilenceOld;
    };
    // At one tick, a full crossfade spreads over the 4 samples of the step, 0.25 each. Half a
    // crossfade moves 0.625 per sample: the old gain goes from 1 to 0.375 and is used up on the
    // second sample. With none, the new step is at full gain at once.
    const Case cases[] = {
        { "full crossfade, one tick", 1.0f, 1, -0.25f, 0.0f, 0.25f, 4 },
        { "full crossfade, time at its top", 1.0f, 128, -0.5f, 0.0f, 0.5f, 2 },
        { "half crossfade", 0.5f, 1, -0.625f, 0.0f, 0.625f, 2 },
        { "no crossfade: the old step ends over 25 samples", 0.0f, 1, -0.04f, 1.0f, 0.0f, 25 },
    };
    for (const auto& c : cases)
    {
        BoundLayer bound (makeSequencedLayer (2, forwards));
        auto& layer = *bound.layer;
        for (int i = 0; i < 2; ++i)
        {
            layer.steps[i].crossfade = c.crossfade;
            layer.steps[i].time = numberStep (c.stepTicks, 1, 128);
        }
        restartLane (layer, 3);
        ASSERT_GT (samplesToNextChange (layer, 3, 10000), 0) << c.name;

        auto& fresh = bound.renderer (layer.activeRenderer[3]);
        auto& old = bound.renderer (1 - layer.activeRenderer[3]);
        // Read before any rendering, so the old gain is still whole and only its slope has been
        // set.
        EXPECT_FLOAT_EQ (old.crossfadeGain[3], 1.0f) << c.name;
        EXPECT_FLOAT_EQ (old.crossfadeStep[3], c.oldStep) << c.name;
        EXPECT_FLOAT_EQ (fresh.crossfadeGain[3], c.newGain) << c.name;
        EXPECT_FLOAT_EQ (fresh.crossfadeStep[3], c.newStep) << c.name;

        int samples = 0;
        // Each pass moves both gains by one step; the bound of 1000 ends the loop if the old gain
        // never falls.
        while (old.crossfadeGain[3] > 0.0f && samples < 1000)
        {
            old.render (DspCpu::Width::scalar, 4);
            fresh.render (DspCpu::Width::scalar, 4);
            ++samples;
        }
        EXPECT_EQ (samples, c.samplesToSilenceOld) << c.name;
        // Exact equality needs the rise to stop at 1: two steps of 0.625 would otherwise reach
        // 1.25.
        EXPECT_EQ (fresh.crossfadeGain[3], 1.0f) << c.name;
    }
}

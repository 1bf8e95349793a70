/*
 * Drives a LayerRecord's step sequencer one sample at a time and checks which step each lane
 * plays, for how long, and what it adds to the filter sums. A test builds a layer, starts a lane
 * with a note, then advances the clock through the helpers, which notice a step change by the swap
 * of the active renderer. The helpers carry on from the lane's present state, so consecutive calls
 * measure consecutive steps and a restart has to come first. At the helper layer's rate a tick
 * takes 4 samples, which lets step lengths be stated as exact sample counts. Later tests cover
 * decoding of normalized values, tuning and static layers.
 */
#include "engine/dsp/LayerRecord.h"
#include "SequencerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace SequencerTestSupport;

TEST (StepSequencer, PlayOrdersOfTheFourModes)
{
    // loopTo counts from 1 as the parameter does, while order holds step indices from 0: loopTo 3
    // returns to index 2.
    struct Case { const char* name; Mode mode; int steps, loopTo; std::vector<int> order; };
    // Forwards and backwards use loopTo only after the first full pass: "<<" with loopTo 2 plays
    // 3, 2, 1, 0 and then alternates between 1 and 0. "><" turns at the top without repeating the
    // last step but plays step 0 twice at the bottom, hence 0, 1, 0, 0, 1, 0, 0 for two steps.
    const Case cases[] = {
        { ">> loops to the third step", forwards, 4, 3, { 0, 1, 2, 3, 2, 3, 2, 3 } },
        { ">> loops to the first step", forwards, 3, 1, { 0, 1, 2, 0, 1, 2, 0 } },
        { ">> loop step past the end is the last", forwards, 3, 100, { 0, 1, 2, 2, 2, 2 } },
        { "<< starts at the last step", backwards, 4, 4, { 3, 2, 1, 0, 3, 2, 1, 0 } },
        { "<< loops to the second step", backwards, 4, 2, { 3, 2, 1, 0, 1, 0, 1, 0 } },
        { "><", pingPong, 4, 1, { 0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 3, 2 } },
        { ">< two steps", pingPong, 2, 1, { 0, 1, 0, 0, 1, 0, 0 } },
        { ">< one step", pingPong, 1, 1, { 0, 0, 0, 0 } },
        { "RND one step", randomOrder, 1, 1, { 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        auto layer = makeSequencedLayer (c.steps, c.mode, c.loopTo);
        restartLane (*layer, 5);
        // The list begins with the current step, so an order of n entries needs n - 1 changes.
        // One-step layers still yield entries because a step following itself swaps the renderers
        // too.
        EXPECT_EQ (playOrder (*layer, 5, (int) c.order.size() - 1), c.order) << c.name;
    }
}

TEST (StepSequencer, RandomOrderDrawsEveryStepAndStaysInRange)
{
    auto layer = makeSequencedLayer (4, randomOrder);
    int seen[4] {};
    // Each restart adds 9 entries, the start step and 8 changes. An even spread would give each
    // step about 112 of the 450, and the layer's fixed seed makes the counts repeat from run to
    // run.
    for (int restart = 0; restart < 50; ++restart)
    {
        restartLane (*layer, 0);
        for (int step : playOrder (*layer, 0, 8))
        {
            // Fatal checks, because step indexes seen right after them.
            ASSERT_GE (step, 0);
            ASSERT_LT (step, 4);
            ++seen[step];
        }
    }
    // 450 uniform draws over four steps: far from a step that is never or almost always chosen.
    for (int count : seen)
        EXPECT_GT (count, 60);
}

TEST (StepSequencer, EachStepLastsItsTicks)
{
    auto layer = makeSequencedLayer (3, forwards);
    const int ticks[] = { 1, 3, 2 };
    for (int i = 0; i < 3; ++i)
        layer->steps[i].time = numberStep (ticks[i], 1, 128);
    restartLane (*layer, 0);

    // The clock starts at 0 (step 0 has no crossfade) and ticks each 4 samples, the first when it passes 1.
    EXPECT_EQ (samplesToNextChange (*layer, 0), 5);
    // Three ticks of 4 samples, then two ticks, then back to the one-tick step 0. The extra sample
    // in the 5 above belongs to the start alone.
    EXPECT_EQ (samplesToNextChange (*layer, 0), 12);
    EXPECT_EQ (samplesToNextChange (*layer, 0), 8);
    EXPECT_EQ (samplesToNextChange (*layer, 0), 4);
}

TEST (StepSequencer, FirstTickAtOnceWhenTheFirstStepCrossfades)
{
    auto layer = makeSequencedLayer (2, forwards);
    // Any crossfade on the start step makes the clock begin at 1 instead of 0, so the very first
    // sample ticks and ends this one-tick step.
    layer->steps[0].crossfade = 0.5f;
    restartLane (*layer, 0);
    EXPECT_FLOAT_EQ (layer->clockPhase[0], 1.0f);
    EXPECT_EQ (samplesToNextChange (*layer, 0), 1);
}

TEST (StepSequencer, TickRatesInTempoAndHertzMode)
{
    // A sync of 1 selects tempo mode, where ticks per second are tempo / (T1 * 60 / T2): 90 / (4 *
    // 60 / 128) = 48. A sync of 0 selects hertz mode, time1 times a factor decoded from time2:
    // 0.01 gives 10, and 0.5 * 10 = 5.
    struct Case { const char* name; float sync, time1, time2; double tempo, ticksPerSecond; };
    const float t4 = numberStep (4, 1, 128), t128 = numberStep (128, 1, 128);
    const Case cases[] = {
        { "tempo 120, T1 = T2 = 1", 1.0f, 0.0f, 0.0f, 120.0, 2.0 },
        { "tempo 128.7 counts as 128", 1.0f, 0.0f, 0.0f, 128.7, 128.0 / 60.0 },
        { "tempo 120, T1 = 4", 1.0f, t4, 0.0f, 120.0, 0.5 },
        { "tempo 90, T1 = 4, T2 = 128", 1.0f, t4, t128, 90.0, 90.0 / (4.0 * 60.0 / 128.0) },
        { "hertz 10 x 0.5", 0.0f, 0.5f, 0.01f, 120.0, 5.0 },
        { "hertz 1000 x 0.25", 0.0f, 0.25f, 1.0f, 120.0, 250.0 },
        { "hertz factor at least 1", 0.0f, 0.75f, 0.0f, 120.0, 0.75 },
    };
    for (const auto& c : cases)
    {
        auto layer = makeSequencedLayer (2, forwards);
        layer->sync = c.sync;
        layer->time1 = c.time1;
        layer->time2 = c.time2;
        float sums[LayerRecord::numLanes] {};
        layer->advanceClock (1, c.tempo, sums);   // the tempo of the last sample is what a restart uses
        // Lane 3 lies outside the single voice advanced above, yet its rate follows that tempo:
        // the tempo is kept per layer, not per lane.
        layer->startNote (noteOnLane (60, 3), 0.5f, 1.0f, 0.5f, 0.0f, true, false, 48000.0);
        EXPECT_FLOAT_EQ (layer->clockRate[3], (float) (c.ticksPerSecond / 48000.0)) << c.name;
        EXPECT_EQ (layer->sequencerSampleRate, 48000.0) << c.name;
    }
}

TEST (StepSequencer, AtTempo120AOneTickStepLastsHalfASecond)
{
    auto layer = makeSequencedLayer (2, forwards);
    layer->sync = 1.0f;
    layer->time1 = layer->time2 = 0.0f;
    // With a crossfade on step 0 the first tick would come at once and the first length would be 1
    // sample instead of about 500.
    layer->steps[0].crossfade = layer->steps[1].crossfade = 0.0f;
    // No sample has been advanced yet, so this rate comes from the tempo a new record starts with,
    // which must be 120 for the expected lengths.
    restartLane (*layer, 0);   // testRate is 1000 Hz: 500 samples a step
    const int first = samplesToNextChange (*layer, 0);
    const int second = samplesToNextChange (*layer, 0);
    // One sample of slack covers the clock having to pass 1 at the start and the rounding of 0.002
    // added up in float.
    EXPECT_NEAR (first, 500, 1);
    EXPECT_NEAR (second, 500, 1);
}

TEST (StepSequencer, TempoChangesApplyAtTheNextRestart)
{
    auto layer = makeSequencedLayer (2, forwards);
    layer->sync = 1.0f;
    layer->time1 = layer->time2 = 0.0f;
    restartLane (*layer, 0);
    const float at120 = layer->clockRate[0];

    float sums[LayerRecord::numLanes] {};
    // The fraction is dropped, 60.9 to 60, and the running lane keeps its rate until it is
    // restarted.
    layer->advanceClock (1, 60.9, sums);
    EXPECT_EQ (layer->sequencerTempo, 60.0);
    EXPECT_EQ (layer->clockRate[0], at120);

    restartLane (*layer, 0);
    EXPECT_FLOAT_EQ (layer->clockRate[0], at120 * 0.5f);
}

TEST (StepSequencer, LegatoKeepsStepClockAndUnisonValuesRestartDoesNot)
{
    auto layer = makeSequencedLayer (4, forwards);
    // The four numbers are detune, volume, pan and phase; the two flags are restart and unison.
    // Later calls pass different numbers, so kept values can be told from replaced ones.
    layer->startNote (noteOnLane (60, 2), 0.3f, 0.7f, 0.2f, 0.4f, true, true, testRate);
    playOrder (*layer, 2, 2);                                  // now on step 2
    float sums[LayerRecord::numLanes] {};
    layer->advanceClock (3, 120.0, sums);                      // somewhere inside the step
    const int step = layer->currentStep[2];
    const float phase = layer->clockPhase[2];
    const int ticks = layer->steps[step].tickCount[2];
    const int renderer = layer->activeRenderer[2];
    ASSERT_EQ (step, 2);

    // Without the restart flag only the lane's note changes; step, phase, tick count, renderer and
    // the unison values of the first call must all survive.
    layer->startNote (noteOnLane (67, 2), 0.9f, 0.1f, 0.9f, 0.9f, false, true, testRate);
    EXPECT_EQ (layer->laneNotes[2].note, 67);
    EXPECT_EQ (layer->currentStep[2], step);
    EXPECT_EQ (layer->clockPhase[2], phase);
    EXPECT_EQ (layer->steps[step].tickCount[2], ticks);
    EXPECT_EQ (layer->activeRenderer[2], renderer);
    EXPECT_EQ (layer->laneDetune[2], 0.3f);
    EXPECT_EQ (layer->laneVolume[2], 0.7f);
    EXPECT_EQ (layer->lanePan[2], 0.2f);
    EXPECT_EQ (layer->lanePhase[2], 0.4f);

    layer->startNote (noteOnLane (64, 2), 0.9f, 0.1f, 0.8f, 0.6f, true, true, testRate);
    EXPECT_EQ (layer->currentStep[2], 0);
    EXPECT_EQ (layer->activeRenderer[2], 0);
    EXPECT_EQ (layer->steps[0].tickCount[2], 0);
    EXPECT_EQ (layer->laneDetune[2], 0.9f);
    EXPECT_EQ (layer->laneVolume[2], 0.1f);
    EXPECT_EQ (layer->lanePan[2], 0.8f);
    EXPECT_EQ (layer->lanePhase[2], 0.6f);
    EXPECT_TRUE (layer->unisonActive);
}

TEST (StepSequencer, AChosenStartStepCountsItsFullLengthWhateverItCountedBefore)
{
    // A count left on the start step from an earlier pass, or a step shortened while it ran, must neither
    // stop the lane on that step nor cut the step short.
    struct Case { const char* name; Mode mode; int staleCount; };
    // Both stale counts are needed: 9 is past the 4-tick length and would never be met by counting
    // up to it, while 2 would end the step after two ticks.
    for (auto c : { Case { "<< stale count past the length", backwards, 9 },
                    Case { "<< stale count inside the length", backwards, 2 },
                    Case { "RND stale count past the length", randomOrder, 9 },
                    Case { "RND stale count inside the length", randomOrder, 2 } })
    {
        auto layer = makeSequencedLayer (4, c.mode);
        for (int round = 0; round < 8; ++round)   // random starts land on several steps
        {
            // Every step is reset in each round, since a random start can land on any of them and
            // earlier rounds have altered the counts.
            for (auto& s : layer->steps)
            {
                s.time = numberStep (4, 1, 128);
                s.tickCount[1] = c.staleCount;
            }
            restartLane (*layer, 1);
            const int start = layer->currentStep[1];
            // One sample for the clock to pass 1 plus four ticks of 4 samples, 17 in all. A lane
            // stuck on its step would give -1 after 1000 samples.
            EXPECT_EQ (samplesToNextChange (*layer, 1, 1000), 1 + 4 * 4) << c.name << ", start step " << start;
        }
    }
}

TEST (StepSequencer, AStepShortenedWhileItRunsEndsAtItsNextTick)
{
    auto layer = makeSequencedLayer (2, forwards);
    layer->steps[0].time = numberStep (8, 1, 128);
    restartLane (*layer, 0);
    float sums[LayerRecord::numLanes] {};
    // Ticks fall on samples 5, 9, 13, 17 and 21, so the loop stops exactly on the fifth.
    for (int s = 0; s < 21; ++s)   // five ticks
        layer->advanceClock (1, 120.0, sums);
    ASSERT_EQ (layer->steps[0].tickCount[0], 5);

    layer->steps[0].time = numberStep (2, 1, 128);
    // The count of 5 is already beyond the new length of 2, so the step ends on the next tick, 4
    // samples on.
    EXPECT_EQ (samplesToNextChange (*layer, 0, 1000), 4);
}

TEST (StepSequencer, StepIndicesStayInsideTheStepsInUse)
{
    auto layer = makeSequencedLayer (6, forwards);
    restartLane (*layer, 0);
    playOrder (*layer, 0, 5);
    ASSERT_EQ (layer->currentStep[0], 5);
    layer->stepCount = 3;   // the editor removed steps under the running lane
    const auto order = playOrder (*layer, 0, 3);
    // The removed step 5 stays current until its tick, and the lane then goes on from the loop
    // step, index 0.
    EXPECT_EQ (order, (std::vector<int> { 5, 0, 1, 2 }));
    float sums[LayerRecord::numLanes] {};
    // The lane has only just changed step, so the one sample below brings no tick and the index is
    // read as set here, not after a move.
    layer->currentStep[0] = 40;
    layer->steps[2].filter = 1.0f;
    layer->advanceClock (1, 120.0, sums);
    EXPECT_EQ (sums[0], 1.0f);   // read from the last step in use
}

TEST (StepSequencer, StepFilterOffsetsAddUpOverTheSequencedLayers)
{
    auto a = makeSequencedLayer (2, forwards);
    a->steps[0].filter = 0.75f;   // +0.5
    a->steps[1].filter = 0.25f;   // -0.5
    auto b = makeSequencedLayer (1, forwards);
    b->steps[0].filter = 1.0f;    // +1
    LayerRecord staticLayer;
    staticLayer.steps[0].filter = 1.0f;

    for (int lane = 0; lane < 3; ++lane)
    {
        restartLane (*a, lane);
        restartLane (*b, lane);
    }
    a->currentStep[1] = 1;
    // Layer b needs no hold: with a single step its offset is the same after any change.
    a->clockRate[0] = a->clockRate[1] = a->clockRate[2] = 0.0f;   // hold the steps still

    float sums[LayerRecord::numLanes] {};
    sums[3] = 7.0f;
    for (auto* layer : { a.get(), b.get(), &staticLayer })
        layer->advanceClock (3, 120.0, sums);

    // Lane 0 gets 0.5 from a and 1 from b; lane 1, moved to step 1, gets -0.5 + 1. The static
    // layer's filter of 1 adds nothing, or each sum would be 1 higher.
    EXPECT_EQ (sums[0], 1.5f);
    EXPECT_EQ (sums[1], 0.5f);
    EXPECT_EQ (sums[2], 1.5f);
    EXPECT_EQ (sums[3], 7.0f);   // at or above the voice count: untouched
}

TEST (StepSequencer, WholeStepsDecodeToThemselves)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (LayerRecord::decodeMode (choiceStep (k, 4)), k) << "L.Mode " << k;
    for (int k = 1; k <= 128; ++k)
    {
        const float x = numberStep (k, 1, 128);
        EXPECT_EQ (LayerRecord::decodeLoopStep (x), k - 1) << "L.Loop To " << k;
        EXPECT_EQ (LayerRecord::decodeStepTicks (x), k) << "S.Time " << k;
        EXPECT_EQ (LayerRecord::decodeTimeDivision (x), k) << "L.Time 1/2 " << k;
    }
    for (int k = -48; k <= 48; ++k)
        EXPECT_EQ (LayerRecord::decodeSemitones (numberStep (k, -48, 48)), k) << "L.Tune/S.Tune " << k;
    // 49 parameter positions share 48 waves: 0 and 1 both give wave 0, and from there k gives k -
    // 1, up to 48 giving 47.
    for (int k = 0; k <= 48; ++k)
        EXPECT_EQ (LayerRecord::decodeWaveIndex (numberStep (k, 0, 48)), k * 47 / 48) << "S.Wave " << k;
    // The waveform window's cells and the default bank set a wave by its index: each plays that wave.
    for (int w = 0; w < 48; ++w)
        EXPECT_EQ (LayerRecord::decodeWaveIndex (LayerRecord::encodeWaveIndex (w)), w) << "wave " << w;
    for (int k = 1; k <= 1000; ++k)
        EXPECT_EQ (LayerRecord::decodeHertzFactor ((float) k / 1000.0f), k) << "L.Time 2 (hertz) " << k;
}

TEST (StepSequencer, LayerTuneShiftsTheLaneNote)
{
    struct Case { int note, semitones, expected; };
    // The last two cases leave the note range and are clamped: 100 + 48 = 148 becomes 127, and 10
    // - 48 = -38 becomes 0.
    for (auto c : { Case { 60, 12, 72 }, Case { 60, -12, 48 }, Case { 100, 48, 127 }, Case { 10, -48, 0 } })
    {
        LayerRecord layer;
        layer.tune = numberStep (c.semitones, -48, 48);
        restartLane (layer, 4, c.note);
        EXPECT_EQ (layer.laneNotes[4].note, c.expected) << c.note << " " << c.semitones;
        EXPECT_EQ (layer.laneNotes[4].lane, 4);
    }
}

TEST (StepSequencer, StaticLayersHaveNoClock)
{
    LayerRecord layer;
    layer.stepCount = 3;
    // A sequenced layer in this mode would start on its last step, index 2, so staying on step 0
    // shows that the mode is ignored.
    layer.mode = choiceStep (backwards, 4);
    restartLane (layer, 0);
    EXPECT_EQ (layer.currentStep[0], 0);
    float sums[LayerRecord::numLanes] {};
    for (int s = 0; s < 1000; ++s)
        layer.advanceClock (1, 120.0, sums);
    EXPECT_EQ (layer.currentStep[0], 0);
    EXPECT_EQ (layer.clockRate[0], 0.0f);
}

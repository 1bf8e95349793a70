/*
 * Turns a layer's normalized settings into the notes and step changes its renderers play.
 * startNote sets up a lane and starts its voice; for a sequenced layer advanceClock then moves the
 * lane clocks once per call, and when a step has had its ticks, changeStep picks the next, swaps
 * the lane to the other renderer and sets the crossfade. Renderers and waveforms must be bound
 * before a voice can start. Lanes step separately but share the mode, loop step and random source.
 */
#include "LayerRecord.h"

#include "StepDecode.h"
#include "VoiceRenderer.h"
#include "WaveformRecord.h"

#include <algorithm>
#include <cmath>

namespace
{
    // An "S.XFade" of 0 ends the old step over this many samples while the new one starts at full gain.
    constexpr float hardCutStep = 0.04f;

    int randomStep (LaneRandom& random, int stepCount) noexcept
    {
        return StepDecode::clamp ((int) (random.nextFloat() * (float) stepCount), 0, stepCount - 1);
    }
}

// A clock rate of 0 keeps a lane's clock still until startNote sets one. The steps' tick counts
// are left alone, since a step's count is zeroed when a lane enters it.
void LayerRecord::resetVoices() noexcept
{
    unisonActive = false;
    loopStep = 0;
    modeIndex = 0;
    for (int i = 0; i < numLanes; ++i)
    {
        activeRenderer[i] = 0;
        currentStep[i] = 0;
        clockPhase[i] = 0.0f;
        clockRate[i] = 0.0f;
        direction[i] = 1.0f;
        laneDetune[i] = 0.5f;
        laneVolume[i] = 1.0f;
        lanePan[i] = 0.5f;
        lanePhase[i] = 0.0f;
        laneNotes[i] = {};
    }
}

int LayerRecord::decodeMode (float value) noexcept         { return StepDecode::clamp (StepDecode::truncate (value * 3.0), 0, 3); }
int LayerRecord::decodeLoopStep (float value) noexcept     { return StepDecode::truncate (value * 127.0); }
// Truncation towards zero works on the negated value around a centre of 0.5: 0.5 gives 0, and
// 0.625 gives -12, which the sign turns into 12.
int LayerRecord::decodeSemitones (float value) noexcept    { return -StepDecode::truncate (value * -96.0 + 48.0); }
int LayerRecord::decodeWaveIndex (float value) noexcept
{
    return StepDecode::clamp (StepDecode::truncate (value * (double) (wavesPerZone - 1)), 0, wavesPerZone - 1);
}
float LayerRecord::encodeWaveIndex (int index) noexcept
{
    // Index 1 becomes about 0.0223, which decodes from 1.047 to 1; the limit matters at index 47,
    // where the margin would pass 1.
    return std::min (1.0f, (float) index * (1.0f / (float) (wavesPerZone - 1)) + 0.001f);
}

int LayerRecord::decodeStepTicks (float value) noexcept    { return StepDecode::truncate (value * 127.0 + 1.0); }

int LayerRecord::decodeTimeDivision (float value) noexcept
{
    const double x = value * 127.0 + 1.0;
    return StepDecode::truncate (x < 1.0 ? 1.0 : x > 128.0 ? 128.0 : x);
}

int LayerRecord::decodeHertzFactor (float value) noexcept
{
    const double x = value * 1000.0;
    return StepDecode::truncate (x < 1.0 ? 1.0 : x > 1000.0 ? 1000.0 : x);
}

int LayerRecord::laneStep (int lane) const noexcept
{
    return StepDecode::clamp (currentStep[lane], 0, stepCount > 0 ? stepCount - 1 : 0);
}

double LayerRecord::ticksPerSecond() const noexcept
{
    // At tempo 120 with divisions 1 and 4 this is 120 / 15 = 8 ticks per second. Only a restart
    // turns the result into a clock rate, so a lane in play keeps its rate when the tempo changes.
    if (sync > 0.0f)
        return sequencerTempo / (decodeTimeDivision (time1) * 60.0 / decodeTimeDivision (time2));
    return decodeHertzFactor (time2) * (double) time1;
}

void LayerRecord::startNote (const VoiceEvent& note, float detune, float volumeValue, float panValue,
                             float startPhase, bool restart, bool unison, double processorSampleRate) noexcept
{
    const int lane = note.lane;
    if (lane < 0 || lane >= numLanes)
        return;

    modeIndex = decodeMode (mode);
    unisonActive = unison;
    if (restart)
        currentStep[lane] = 0;

    laneNotes[lane] = note.withNote (note.note + decodeSemitones (tune));

    if (restart)
    {
        laneDetune[lane] = detune;
        laneVolume[lane] = volumeValue;
        lanePan[lane] = panValue;
        lanePhase[lane] = startPhase;
    }

    loopStep = StepDecode::clamp (decodeLoopStep (loopTo), 0, stepCount > 0 ? stepCount - 1 : 0);

    // A static layer returns below with this still off; a sequenced one switches it on for both
    // renderers once the voice has started.
    if (renderers[0] != nullptr)
        renderers[0]->crossfadeActive = false;

    if (restart)
    {
        // With the phase at 1 the clock ticks on its first advance, so a one-tick step begins its
        // crossfade at once. If step 0 has no crossfade, the phase is set to 0 below and the first
        // tick takes its full length.
        clockPhase[lane] = 1.0f;
        steps[0].tickCount[lane] = 0;
        activeRenderer[lane] = 0;

        if (! isStatic() && stepCount > 0)
        {
            if (modeIndex == 3)
                currentStep[lane] = randomStep (random, stepCount);
            else if (modeIndex == 1)
                currentStep[lane] = stepCount - 1;

            // The chosen start step counts from zero too: a count left from an earlier pass could lie past
            // its length.
            steps[currentStep[lane]].tickCount[lane] = 0;
        }
    }

    startStepVoice (lane, restart);

    if (isStatic())
        return;

    for (auto* r : renderers)
        if (r != nullptr)
            r->crossfadeActive = true;

    if (restart)
    {
        sequencerSampleRate = processorSampleRate;
        clockRate[lane] = (float) (ticksPerSecond() / sequencerSampleRate);
        setStepCrossfade (lane, true);
        if (steps[0].crossfade == 0.0f)
            clockPhase[lane] = 0.0f;
    }
}

void LayerRecord::startStepVoice (int lane, bool retrigger) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return;
    auto* r = renderers[activeRenderer[lane] != 0 ? 1 : 0];
    if (r == nullptr || stepCount <= 0 || zoneWaveforms == nullptr)
        return;

    const auto& s = steps[laneStep (lane)];
    const auto& laneNote = laneNotes[lane];
    const auto m = laneNote.withNote (laneNote.note + decodeSemitones (s.tune));
    const float* wave = zoneWaveforms[decodeWaveIndex (s.wave)].samples;

    float gain = volume * s.volume * mute * solo;
    // Layer and step values share a centre of 0.5, and their mean keeps it: 0.5 and 1 give 0.75.
    float panValue = (pan + s.pan) * 0.5f;
    const float fineValue = (fine + s.fine) * 0.5f;
    if (unisonActive)
    {
        gain = laneVolume[lane];
        panValue = lanePan[lane];
    }

    r->startVoice (lane, m, gain, panValue, wave, fineValue, lanePhase[lane], retrigger, laneDetune[lane]);
}

void LayerRecord::setStepCrossfade (int lane, bool initial) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return;
    // At a step change changeStep has already swapped the renderers, so active is the one coming
    // in.
    const int active = activeRenderer[lane] != 0 ? 1 : 0;
    auto* next = renderers[active];
    auto* old = renderers[1 - active];
    if (next == nullptr || old == nullptr)
        return;

    if (initial)
    {
        renderers[0]->crossfadeGain[lane] = 1.0f;
        renderers[0]->crossfadeStep[lane] = 0.0f;
        renderers[1]->crossfadeGain[lane] = 0.0f;
        renderers[1]->crossfadeStep[lane] = 0.0f;
        return;
    }

    const auto& s = steps[laneStep (lane)];
    const float x = s.crossfade;
    const float stepsPerTick = (s.time + 1.0f) * clockRate[lane];

    old->crossfadeGain[lane] = 1.0f;
    if (x <= 0.0f)
    {
        old->crossfadeStep[lane] = -hardCutStep;
        next->crossfadeGain[lane] = 1.0f;
        next->crossfadeStep[lane] = 0.0f;
        return;
    }

    const float share = x < 1.0f ? x : 1.0f;
    // Equal and opposite steps keep the two gains adding up to 1. At share 1 the fade follows the
    // tick rate, and smaller shares bring the step closer to 1, a near instant change: 0.001 at
    // share 0.5 gives 0.5005.
    const float d = stepsPerTick * share + (1.0f - share);
    old->crossfadeStep[lane] = -d;
    next->crossfadeGain[lane] = 0.0f;
    next->crossfadeStep[lane] = d;
}

void LayerRecord::changeStep (int lane) noexcept
{
    const int last = stepCount - 1;
    int step = currentStep[lane];

    switch (modeIndex)
    {
        case 1:
            step = step - 1 < 0 ? loopStep : step - 1;
            break;
        case 2:
            // With four steps this plays 0, 1, 2, 3, 2, 1, 0, 0, 1: the turn at the bottom repeats
            // step 0, the one at the top does not repeat step 3.
            if (direction[lane] != 0.0f)
            {
                if (++step >= last)
                {
                    step = last;
                    direction[lane] = 0.0f;
                }
            }
            else if (--step < 0)
            {
                step = 0;
                direction[lane] = 1.0f;
            }
            break;
        case 3:
            step = randomStep (random, stepCount);
            break;
        default:
            step = step + 1 >= stepCount ? loopStep : step + 1;
            break;
    }

    // loopStep dates from the last note start, so it may point past steps removed since.
    step = StepDecode::clamp (step, 0, last);
    currentStep[lane] = step;
    steps[step].tickCount[lane] = 0;
    // Swapped before the voice starts, so the old step can fade out on its own renderer.
    activeRenderer[lane] = 1 - activeRenderer[lane];
    startStepVoice (lane, true);
    setStepCrossfade (lane, false);
}

void LayerRecord::advanceClock (int laneCount, double hostTempo, float* stepFilterSum) noexcept
{
    if (isStatic())
        return;

    laneCount = StepDecode::clamp (laneCount, 0, numLanes);

    if (stepCount > 0)
    {
        sequencerTempo = std::trunc (hostTempo);

        for (int lane = 0; lane < laneCount; ++lane)
        {
            clockPhase[lane] += clockRate[lane];
            if (! (clockPhase[lane] > 1.0f))
                continue;

            // Subtracting keeps the part past 1, so the ticks do not drift late.
            clockPhase[lane] -= 1.0f;
            currentStep[lane] = laneStep (lane);
            auto& s = steps[currentStep[lane]];
            // At least, not equal: the step's length may have been shortened below the count in the meantime.
            if (++s.tickCount[lane] >= decodeStepTicks (s.time))
                changeStep (lane);
        }
    }

    // A filter value of 0.5 adds nothing; 0 and 1 add -1 and +1.
    for (int lane = 0; lane < laneCount; ++lane)
        stepFilterSum[lane] += steps[laneStep (lane)].filter * 2.0f - 1.0f;
}

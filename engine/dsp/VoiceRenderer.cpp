/*
 * Plays wavetable voices on a fixed number of parallel lanes and brings the oversampled result
 * down to the output rate. startVoice fills a lane's slots, and updateIncrement turns its pitch
 * into a phase step, again whenever updateFrequencies refreshes the pitch. For an output sample,
 * the kernel matching the CPU width renders the sub-samples. Layers are then combined in tap
 * buffers the caller owns, through renderInto directly or through render followed by mergeInto.
 * decimate comes last, once the layers are merged, because it filters the taps and carries filter
 * state from sample to sample.
 */
#include "VoiceRenderer.h"

#include "EnvelopeBank.h"
#include "StepDecode.h"
#include "WaveformRecord.h"
#include "ZoneVoiceEngine.h"

#include <cmath>

namespace
{
    // What a lane reads before its first note: a waveform that was never loaded plays silence.
    const float silentWave[WaveformRecord::numSamples] {};

    constexpr float negligibleGain = 1.0e-6f;

    float clamp01 (float x) noexcept   { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

    int clampLanes (int count) noexcept   { return StepDecode::clamp (count, 0, VoiceRenderer::numLanes); }

    // A normalized value limited to 0 to 1; one that is not a number counts as the fallback.
    double normalized (double x, double fallback) noexcept
    {
        // A NaN fails both comparisons and so reaches the fallback, while infinities land on 0 or
        // 1.
        return x >= 0.0 ? (x <= 1.0 ? x : 1.0) : x < 0.0 ? 0.0 : fallback;
    }

    // The vector kernels run whole groups of lanes, and none past the last lane.
    int kernelLanes (DspCpu::Width width, int firstLane, int count) noexcept
    {
        // The first lane must already be clamped, or the room left after it would be wrong.
        const int room = VoiceRenderer::numLanes - firstLane;
        const int lanes = StepDecode::clamp (count, 0, room);
        // Rounding to whole groups can take in lanes beyond the requested count, so vector widths
        // may process more lanes than scalar. The second clamp keeps the group inside the lane
        // arrays.
        return width == DspCpu::Width::scalar ? lanes : StepDecode::clamp (DspCpu::roundedLanes (width, lanes), 0, room);
    }
}

VoiceRenderer::VoiceRenderer() noexcept
{
    for (int i = 0; i < numLanes; ++i)
    {
        // Gives the kernels a readable table even for a lane rendered before its first note.
        wave[i] = silentWave;
        leftGain[i] = negligibleGain;
        rightGain[i] = negligibleGain;
        pitchEnvelopeValue[i] = 0.0f;
    }
    resetVoices();
}

// Leaves the waveform pointers, pan gains and latched pitch envelope values as they are. The
// increments stay at zero until startVoice or updateFrequencies works them out from the note.
void VoiceRenderer::resetVoices() noexcept
{
    for (int i = 0; i < numLanes; ++i)
    {
        crossfadeGain[i] = 0.0f;
        crossfadeStep[i] = 0.0f;
        currentIncrement[i] = 0.0f;
        targetIncrement[i] = 0.0f;
        voiceGain[i] = 0.0f;
        phase[i] = 0.0f;
        phaseCarry[i] = 0.0f;
        note[i] = 60;
        fineA[i] = 0.5f;
        fineB[i] = 0.5f;
        frequency[i] = 100.0f;
    }
    for (auto& row : subLeft)
        for (auto& v : row)
            v = 0.0f;
    for (auto& row : subRight)
        for (auto& v : row)
            v = 0.0f;
    for (auto& channel : decimationState)
        for (auto& section : channel)
            for (auto& value : section)
                for (auto& v : value)
                    v = 0.0f;
}

// Clears a single lane's filter memory, so the tail of its previous note does not leak into the
// next one while the other lanes carry on undisturbed.
void VoiceRenderer::clearDecimation (int lane) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return;
    for (auto& channel : decimationState)
        for (auto& section : channel)
            for (auto& value : section)
                value[lane] = 0.0f;
}

// Without retrigger the phase runs on and only the sound's settings change, as a legato note
// needs. The level comes from gain; the velocity in the message is not read.
void VoiceRenderer::startVoice (int lane, const VoiceEvent& message, float gain, float pan, const float* waveform,
                                float newFineA, float startPhase, bool retrigger, float newFineB) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return;

    fineA[lane] = newFineA;
    fineB[lane] = newFineB;
    voiceGain[lane] = gain;
    // Only the pointer is kept, so the table must stay valid for as long as the lane may read it.
    wave[lane] = waveform != nullptr ? waveform : silentWave;

    if (retrigger)
    {
        // A step of 1 or more would finish the fade at once, so the lane starts at full level; a
        // smaller step starts it from silence.
        crossfadeGain[lane] = crossfadeStep[lane] < 1.0f ? 0.0f : 1.0f;

        // Unison start phases keep running across layers and can pass 1: only their place in the cycle counts.
        double cycles = (double) startPhase - std::floor ((double) startPhase);
        // An infinite or NaN start phase gives NaN here, fails the test and starts at the
        // beginning of the cycle.
        if (! (cycles >= 0.0 && cycles < 1.0))
            cycles = 0.0;
        float start = (float) (cycles * cycleLength);
        // Rounding to float can reach the full cycle although cycles is below 1: a start phase of
        // -1e-10 gives 0.9999999999 of a cycle. Wrapping keeps the phase below cycleLength.
        if (start >= cycleLength)
            start -= cycleLength;
        phase[lane] = start;
        phaseCarry[lane] = 0.0f;
    }

    note[lane] = message.note;
    // Linear panning: a pan of 0.25 gives 0.25 right and 0.75 left, and the centre gives 0.5 on
    // both sides.
    rightGain[lane] = clamp01 (pan);
    leftGain[lane] = clamp01 (1.0f - pan);

    // Comes after the retrigger step to override its zero gain; with crossfading off nothing would
    // be due to raise it.
    if (! crossfadeActive)
    {
        crossfadeGain[lane] = 1.0f;
        crossfadeStep[lane] = 0.0f;
    }

    // Must come last, since the frequency is computed from the note and fine values stored above.
    updateIncrement (lane);
}

void VoiceRenderer::setMergeType (float mergeType) noexcept
{
    // Exact comparisons: these are the values the editor writes; anything else adds without boost.
    addMode = true;
    // Back to the defaults first, so a boost from an earlier merge type does not linger.
    boost = 1.0f;
    if (mergeType == 0.12f)       { boost = 2.0f; }
    else if (mergeType == 0.22f)  { boost = 4.0f; }
    else if (mergeType == 0.32f)  { addMode = false; }
    else if (mergeType == 0.42f)  { addMode = false; boost = 2.0f; }
    else if (mergeType == 0.62f)  { addMode = false; boost = 4.0f; }
}

void VoiceRenderer::updateFrequencies (const EnvelopeBank& pitchBank) noexcept
{
    updateFrequencies (pitchBank.output);
}

void VoiceRenderer::updateFrequencies (const float* pitchOutputs) noexcept
{
    // The counter runs from 0 to 100, so pitch is refreshed on one call in 101. Changes to the
    // envelope, bend or tuning wait until then, unless a note start recomputes its lane sooner,
    // with the envelope value latched last.
    if (pitchCounter == 0)
    {
        const int count = clampLanes (engine != nullptr ? engine->voiceCount : numLanes);
        for (int i = 0; i < count; ++i)
        {
            pitchEnvelopeValue[i] = pitchOutputs[i];
            updateIncrement (i);
        }
    }
    if (++pitchCounter > 100)
        pitchCounter = 0;
}

// Fine tuning, envelope and bend are each worked out as an offset in Hz from the plain note and
// then added, so they do not compound. Positions between two notes are interpolated linearly in
// Hz, not in semitones.
double VoiceRenderer::computeFrequency (int lane) const noexcept
{
    const double a = aFrequency != nullptr ? (double) *aFrequency : 440.0;
    const auto hz = [a] (int n) { return a * std::pow (2.0, (n - 69) / 12.0); };

    const int n = note[lane];
    const double f0 = hz (n);

    const double masterFine = engine != nullptr && engine->fineValue != nullptr ? (double) *engine->fineValue : 0.5;
    double t = ((double) fineA[lane] * 2.0 - 1.0) + ((double) fineB[lane] * 2.0 - 1.0) + (masterFine * 2.0 - 1.0);
    // The three fine controls together reach at most one semitone either way. For A at 440 Hz,
    // fineA at 0.75 with the others centred gives t = 0.5, half the way to 466.16, so about 13.08
    // Hz up.
    t = t < -1.0 ? -1.0 : t > 1.0 ? 1.0 : t;
    double fine = 0.0;
    if (t > 0.0)
        fine = (hz (n + 1) - f0) * t;
    else if (t < 0.0)
        fine = (f0 - hz (n - 1)) * t;

    double bend = 0.0;
    if (engine != nullptr && engine->bendRange != nullptr && engine->bendValue != nullptr)
    {
        const double r = normalized (*engine->bendRange, 0.0);
        const double b = *engine->bendValue;
        if (r != 0.0 && b != 0.0)
        {
            // The range is cut to whole semitones: 0.25 gives 12. From 440 Hz a bend of 0.5 then
            // adds half of 880 - 440, giving 660 Hz, while -0.5 takes off half of 440 - 220,
            // giving 330 Hz.
            const int semitones = StepDecode::truncate (48.0 * r);
            bend = b > 0.0 ? (hz (n + semitones) - f0) * b : (f0 - hz (n - semitones)) * b;
        }
    }

    double envelope = 0.0;
    // 0.5 is the neutral depth: 0.75 aims 24 semitones up and 0.25 aims 24 down, and the envelope
    // value scales the distance in Hz.
    const double p = pitchEnvelopeAmount != nullptr ? normalized (*pitchEnvelopeAmount, 0.5) : 0.5;
    const double e = pitchEnvelopeValue[lane];
    if (p != 0.5 && e != 0.0)
        envelope = (hz (n + StepDecode::truncate (96.0 * p - 48.0)) - f0) * e;

    return f0 + fine + envelope + bend;
}

void VoiceRenderer::updateIncrement (int lane) noexcept
{
    frequency[lane] = (float) computeFrequency (lane);

    const double sampleRate = engine != nullptr ? (double) engine->sampleRate : 44100.0;
    // The phase step for one sub-sample, not one output sample: 440 Hz at 44100 Hz with 8
    // sub-samples advances 440 / 352800 of a cycle.
    double increment = (double) frequency[lane] / ((double) subSampleCount() * sampleRate) * cycleLength;
    // Keeps the step from exceeding one cycle. A negative frequency, possible when downward bend
    // and envelope offsets add up to more than the note's own frequency, stops the phase instead
    // of running it backwards.
    if (increment > cycleLength)
        increment = cycleLength * 0.5;
    else if (! (increment >= 0.0))   // also a frequency that is not a number
        increment = 0.0;
    targetIncrement[lane] = (float) increment;

    // With glide on, only the target moves here; the current increment approaches it as samples
    // are rendered or skipped.
    const bool glides = engine != nullptr && engine->glideValue != nullptr && *engine->glideValue > 0.0f;
    if (! glides)
        currentIncrement[lane] = targetIncrement[lane];
}

int VoiceRenderer::subSampleCount() const noexcept
{
    return engine != nullptr ? StepDecode::clamp (engine->oversampling, 1, maxOversampling) : 8;
}

bool VoiceRenderer::glides() const noexcept
{
    return engine != nullptr && engine->glideValue != nullptr && *engine->glideValue > 0.0f;
}

VoiceRendererKernels::RenderArgs VoiceRenderer::renderArgs (DspCpu::Width width, int laneCount, int firstLane) const noexcept
{
    VoiceRendererKernels::RenderArgs args;
    args.firstLane = clampLanes (firstLane);
    args.laneCount = kernelLanes (width, args.firstLane, laneCount);
    args.oversampling = subSampleCount();
    args.glide = glides();
    args.glideCoefficient = engine != nullptr ? engine->glideCoefficient : 0.0f;
    return args;
}

void VoiceRenderer::render (DspCpu::Width width, int laneCount, int firstLane) noexcept
{
    runRender (width, renderArgs (width, laneCount, firstLane));
}

void VoiceRenderer::renderInto (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], bool firstLayer,
                                DspCpu::Width width, int laneCount, int firstLane) noexcept
{
    using VoiceRendererKernels::Merge;
    auto args = renderArgs (width, laneCount, firstLane);
    args.merge = addMode ? (firstLayer ? Merge::assign : Merge::add) : Merge::multiply;
    args.boost = boost;
    args.tapLeft = tapLeft;
    args.tapRight = tapRight;
    // Multiplying uses what the taps already hold, which for a first layer would be left over from
    // earlier rendering. The rounded lane count is passed so that the lanes the kernel touches are
    // the ones cleared.
    if (firstLayer && ! addMode)
        clearTaps (tapLeft, tapRight, args.oversampling, args.laneCount, args.firstLane);
    runRender (width, args);
}

// Stands in for rendering on silent lanes: one glide step, with phase and filter state untouched.
// With a current increment of 10, a target of 20 and a coefficient of 0.1, two calls give 11 and
// then 11.9.
void VoiceRenderer::skipLanes (int laneCount, int firstLane) noexcept
{
    // Also covers a missing engine, which is why engine can be dereferenced below.
    if (! glides())
        return;
    // The kernels' glide step, in the same operations (no fused form), so the increments are theirs.
    const float coefficient = engine->glideCoefficient;
    const int first = clampLanes (firstLane);
    const int end = first + StepDecode::clamp (laneCount, 0, numLanes - first);
    for (int i = first; i < end; ++i)
        currentIncrement[i] = currentIncrement[i] + (targetIncrement[i] - currentIncrement[i]) * coefficient;
}

void VoiceRenderer::runRender (DspCpu::Width width, const VoiceRendererKernels::RenderArgs& args) noexcept
{
    switch (width)
    {
        case DspCpu::Width::avx:    VoiceRendererKernels::renderAvx (*this, args); break;
        case DspCpu::Width::sse2:   VoiceRendererKernels::renderSse2 (*this, args); break;
        case DspCpu::Width::scalar: VoiceRendererKernels::renderScalar (*this, args); break;
    }
}

// This renderer's merge mode, boost and sub-sample count apply to both renderers' rows. There is
// no first-layer case, so the taps must be prepared beforehand.
void VoiceRenderer::mergeInto (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], const VoiceRenderer* second,
                               DspCpu::Width width, int laneCount, int firstLane) const noexcept
{
    // Element-wise, so every width gives the same values; the lane count is rounded as the kernels round it.
    VoiceRendererKernels::MergeArgs args;
    args.firstLane = clampLanes (firstLane);
    args.laneCount = kernelLanes (width, args.firstLane, laneCount);
    args.subSamples = subSampleCount();
    args.merge = addMode ? VoiceRendererKernels::Merge::add : VoiceRendererKernels::Merge::multiply;
    args.boost = boost;
    VoiceRendererKernels::mergeScalar (tapLeft, subLeft, second != nullptr ? second->subLeft : nullptr, args);
    VoiceRendererKernels::mergeScalar (tapRight, subRight, second != nullptr ? second->subRight : nullptr, args);
}

void VoiceRenderer::clearTaps (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], int subSamples,
                               int laneCount, int firstLane) noexcept
{
    const int first = clampLanes (firstLane);
    const int end = first + StepDecode::clamp (laneCount, 0, numLanes - first);
    for (int t = 0; t < subSamples; ++t)
        for (int i = first; i < end; ++i)
            tapLeft[t][i] = tapRight[t][i] = 0.0f;
}

void VoiceRenderer::decimate (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], float* laneLeft,
                              float* laneRight, DspCpu::Width width, int laneCount, int firstLane) noexcept
{
    const int subSamples = subSampleCount();
    const float rate = (float) subSamples * (engine != nullptr ? engine->sampleRate : 44100.0f);
    // The coefficients depend only on the oversampled rate, so the tangent is computed again only
    // when that changes. The filter state is kept across the change.
    if (decimationRate != rate)
    {
        // Bilinear second-order Butterworth sections at 22 kHz, prewarped for the oversampled rate.
        const double c = 1.0 / std::tan (69115.03837897544 / (double) rate);
        const double root2 = (double) std::sqrt (2.0f);
        const double a0 = 1.0 / (1.0 + root2 * c + c * c);
        // Entries 0 to 2 are the feed-forward terms and 3 and 4 the feedback terms, scaled
        // together by a0 for unity gain at zero frequency.
        decimationCoefficients[0] = (float) a0;
        decimationCoefficients[1] = (float) (2.0 * a0);
        decimationCoefficients[2] = (float) a0;
        decimationCoefficients[3] = (float) (2.0 * a0 * (1.0 - c * c));
        decimationCoefficients[4] = (float) (a0 * (1.0 - root2 * c + c * c));
        decimationRate = rate;
    }

    VoiceRendererKernels::DecimateArgs args;
    args.firstLane = clampLanes (firstLane);
    args.laneCount = kernelLanes (width, args.firstLane, laneCount);
    args.oversampling = subSamples;

    switch (width)
    {
        case DspCpu::Width::avx:    VoiceRendererKernels::decimateAvx (*this, tapLeft, tapRight, args); break;
        case DspCpu::Width::sse2:   VoiceRendererKernels::decimateSse2 (*this, tapLeft, tapRight, args); break;
        case DspCpu::Width::scalar: VoiceRendererKernels::decimateScalar (*this, tapLeft, tapRight, args); break;
    }

    // Once filtered, only the last sub-sample is kept as the output sample. Lanes outside the
    // range keep their old values in laneLeft and laneRight.
    for (int i = args.firstLane; i < args.firstLane + args.laneCount; ++i)
    {
        laneLeft[i] = tapLeft[subSamples - 1][i];
        laneRight[i] = tapRight[subSamples - 1][i];
    }
}

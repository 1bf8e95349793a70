/*
 * Holds the plate's parameters, sizes its delay lines and renders blocks. Fixed line lengths and
 * filter rates derive from the sample rate, so a new rate needs a reset(); a new size rebuilds the
 * tank at once. process() aims the smoothed values at their targets, then gives long stretches of
 * the block to processRun() and the remainder to processSample(). Both paths advance the same
 * lines, filters, smoothed values, control counter and feedback, so one block can switch between
 * them.
 */
#include "PlateReverb.h"

#include <initializer_list>

namespace
{
    // Tank and static lines: length and tap offsets as fractions of sampleRate * size.
    struct TankLineShape
    {
        PlateReverb::Line line;
        double length;
        double taps[3];
    };

    constexpr TankLineShape tankShapes[] = {
        { PlateReverb::tankAllpassLeft1,  0.020, { 0.0, 0.0, 0.0 } },
        { PlateReverb::staticLeft1,       0.15,  { 0.067, 0.011, 0.121 } },
        { PlateReverb::tankAllpassLeft2,  0.060, { 0.006, 0.041, 0.0 } },
        { PlateReverb::staticLeft2,       0.12,  { 0.036, 0.089, 0.0 } },
        { PlateReverb::tankAllpassRight1, 0.030, { 0.0, 0.0, 0.0 } },
        { PlateReverb::staticRight1,      0.14,  { 0.0089, 0.099, 0.0 } },
        { PlateReverb::tankAllpassRight2, 0.089, { 0.031, 0.011, 0.0 } },
        { PlateReverb::staticRight2,      0.11,  { 0.067, 0.0041, 0.0 } },
    };

    // Early-reflection lines: fractions of the sample rate (not scaled by size).
    struct EarlyLineShape
    {
        PlateReverb::Line line;
        double length;
        double taps[7];
    };

    constexpr EarlyLineShape earlyShapes[] = {
        { PlateReverb::earlyLeft,  0.089, { 0.0199, 0.0219, 0.0354, 0.0389, 0.0414, 0.0692, 0.0 } },
        { PlateReverb::earlyRight, 0.069, { 0.0099, 0.011, 0.0182, 0.0189, 0.0213, 0.0431, 0.0 } },
    };

    constexpr double inputAllpassLengths[] = { 0.0048, 0.0036, 0.0127, 0.0093 };

    // The argument is already rate times seconds, and the fraction is dropped: 44100 * 0.089 =
    // 3924.9 gives 3924. The negated test also sends NaN to 0, and the cap keeps large values away
    // from the int cast.
    int samplesOf (double seconds) noexcept
    {
        if (! (seconds > 0.0))
            return 0;
        return seconds >= MultiTapDelay::maxLength ? MultiTapDelay::maxLength : (int) seconds;
    }
}

PlateReverb::PlateReverb()
{
    for (auto* filter : { &bandwidthLeft, &bandwidthRight, &dampingLeft, &dampingRight })
    {
        filter->setRate (176400.0f);
        filter->setFrequency (1000.0f);
    }
    reset();
}

void PlateReverb::setParameter (float value, int index)
{
    switch (index)
    {
        case density:   densityValue = value; break;
        case bandwidth: bandwidthValue = value; break;
        case decay:     decayValue = value; break;
        case predelay:  predelayValue = value; break;
        case size:
            // Maps 0..1 to 0.05..1, so a setting of 0 still leaves a tank. Every call resizes and
            // empties the tank, even when the value has not changed.
            sizeValue = (float) (value * 0.95 + 0.05);
            resizeTank();
            break;
        case gain:      gainValue = value; break;
        case mix:       mixValue = value; break;
        case earlyMix:  earlyMixValue = value; break;
        case damping:
        // Shared with default, so an index outside the enum also sets the damping.
        default:        dampingValue = 1.0f - value; break;
    }
}

// Returns the stored form: after setting size to 0.5 this gives 0.525, and after setting damping
// to 0.25 it gives 0.75.
float PlateReverb::getParameter (int index) const
{
    switch (index)
    {
        case density:   return densityValue;
        case bandwidth: return bandwidthValue;
        case decay:     return decayValue;
        case predelay:  return predelayValue;
        case size:      return sizeValue;
        case gain:      return gainValue;
        case mix:       return mixValue;
        case earlyMix:  return earlyMixValue;
        case damping:
        default:        return dampingValue;
    }
}

void PlateReverb::reset()
{
    controlCounter = 0;
    for (auto* filter : { &bandwidthLeft, &bandwidthRight, &dampingLeft, &dampingRight })
    {
        filter->setRate (4.0f * sampleRate);
        filter->clear();
    }

    // Only cleared, since its length follows the smoothed predelay during processing.
    lines[predelayLine].clear();

    for (int k = 0; k < 4; ++k)
    {
        auto& line = lines[inputAllpass1 + k];
        line.setLength (samplesOf (sampleRate * inputAllpassLengths[k]));
        line.clear();
    }

    resizeTank();
    // Comes after the other lines are sized, so the runCeiling it leaves is worked out from all
    // the new lengths.
    resizeEarly();

    feedbackLeft = feedbackRight = 0.0f;
    // The snap waits for the next process(), so parameters set between the reset and that block
    // also start at their targets without a ramp.
    snapPending = true;
}

void PlateReverb::resizeTank()
{
    // The feedback values and damping filters belong to the tank too: clearing them with the lines makes the
    // tail stop at once.
    feedbackLeft = feedbackRight = 0.0f;
    dampingLeft.clear();
    dampingRight.clear();

    const double s = (double) sampleRate * sizeValue;
    for (const auto& shape : tankShapes)
    {
        auto& line = lines[shape.line];
        line.setLength (samplesOf (s * shape.length));
        const int taps[] = { samplesOf (s * shape.taps[0]), samplesOf (s * shape.taps[1]), samplesOf (s * shape.taps[2]) };
        line.setTaps (taps, 3);
        line.clear();
    }
    // Small tanks shorten the runs. At 44100 Hz and a stored size of 0.05, tankAllpassLeft2 has
    // 132 slots and a tap at 90, which limits a run to 132 - 1 - 90 = 41 samples.
    runCeiling = longestRun();
}

// Depends on the sample rate alone, so a size change leaves the early reflections sounding while
// the tank is emptied.
void PlateReverb::resizeEarly()
{
    const double r = sampleRate;
    for (const auto& shape : earlyShapes)
    {
        auto& line = lines[shape.line];
        line.setLength (samplesOf (r * shape.length));
        int taps[7];
        for (int t = 0; t < 7; ++t)
            taps[t] = samplesOf (r * shape.taps[t]);
        line.setTaps (taps, 7);
        line.clear();
    }
    runCeiling = longestRun();
}

// A setting of 1 is 260 ms; 0.5 at 44100 Hz is 5733 samples.
float PlateReverb::predelayTarget() const noexcept
{
    return (float) (sampleRate * 0.001 * predelayValue * 260.0);
}

// These formulas must match the targets in process(), or the first block after a reset would ramp.
// Bandwidth and damping span 100 to 18500 Hz, and decay spans 0.005 to 0.8045, which keeps the
// cross feedback factor below 1.
void PlateReverb::snapSmoothed()
{
    mixSmooth.value = mixValue;
    bandwidthSmooth.value = bandwidthValue * 18400.0f + 100.0f;
    dampingSmooth.value = dampingValue * 18400.0f + 100.0f;
    predelaySmooth.value = predelayTarget();
    decaySmooth.value = decayValue * 0.7995f + 0.005f;
    snapPending = false;
}

float PlateReverb::processEarly (MultiTapDelay& line, double input, double direct) noexcept
{
    // The taps are read before delay() writes and moves the index; processEarlyRun() relies on the
    // same order. `direct` goes to the output only and `input` into the line only.
    const float e2 = line.readTap (1), e3 = line.readTap (2), e4 = line.readTap (3);
    const float e5 = line.readTap (4), e6 = line.readTap (5), e7 = line.readTap (6);
    const float e = line.delay ((float) input);
    return (float) (e + direct * 0.5 + (e7 + e6) * 0.1 + (e5 + e4) * 0.3 + e3 * 0.4 + e2 * 0.6);
}

int PlateReverb::predelayLength (float samples) const noexcept
{
    return samples >= (float) MultiTapDelay::maxLength ? MultiTapDelay::maxLength : (samples > 0.0f ? (int) samples : 0);
}

void PlateReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    if (numSamples <= 0)
        return;
    if (snapPending)
        snapSmoothed();

    // Each step is the remaining distance over the block length, so a ramp ends on its target at
    // the last sample, within rounding: 0 to 1 over 100 samples moves by 0.01. The next block aims
    // from the value reached, so rounding does not build up.
    mixSmooth.aim (mixValue, numSamples);
    bandwidthSmooth.aim (bandwidthValue * 18400.0f + 100.0f, numSamples);
    dampingSmooth.aim (dampingValue * 18400.0f + 100.0f, numSamples);
    predelaySmooth.aim (predelayTarget(), numSamples);
    decaySmooth.aim (decayValue * 0.7995f + 0.005f, numSamples);

    for (int i = 0; i < numSamples;)
    {
        // With a ceiling of 128, a block of 261 samples runs as 128 + 128, and the last 5, being
        // fewer than minRun, go one by one.
        const int run = referenceOnlyPath || controlRate < 1 ? 0 : std::min (runCeiling, numSamples - i);
        if (run >= minRun)
        {
            processRun (inLeft + i, inRight + i, outLeft + i, outRight + i, run);
            i += run;
        }
        else
        {
            processSample (inLeft[i], inRight[i], outLeft[i], outRight[i]);
            ++i;
        }
    }
}

void PlateReverb::processSample (float xL, float xR, float& yL, float& yR) noexcept
{
    auto& pre = lines[predelayLine];
    auto& al1 = lines[tankAllpassLeft1];
    auto& l1 = lines[staticLeft1];
    auto& al2 = lines[tankAllpassLeft2];
    auto& l2 = lines[staticLeft2];
    auto& ar1 = lines[tankAllpassRight1];
    auto& r1 = lines[staticRight1];
    auto& ar2 = lines[tankAllpassRight2];
    auto& r2 = lines[staticRight2];

    const float mixNow = mixSmooth.next();
    const float bandwidthHz = bandwidthSmooth.next();
    const float dampingHz = dampingSmooth.next();
    const float predelaySamples = predelaySmooth.next();
    const float decayNow = decaySmooth.next();

    // With a control rate of 44, the first update after a reset falls on the 45th sample, then one
    // follows every 44 samples. The counter carries over between blocks and paths.
    if (controlCounter >= controlRate)
    {
        controlCounter = 0;
        bandwidthLeft.setFrequency (bandwidthHz);
        bandwidthRight.setFrequency (bandwidthHz);
        dampingLeft.setFrequency (dampingHz);
        dampingRight.setFrequency (dampingHz);
    }
    ++controlCounter;

    pre.setLength (predelayLength (predelaySamples));
    // Smoothed decay plus 0.15, held to 0.25..0.5: a decay setting of 0 gives 0.155, raised to
    // 0.25, and 0.5 gives 0.55475, lowered to 0.5.
    decayDiffusion2 = diffusionFor (decayNow);

    const float l = bandwidthLeft.process (xL);
    const float r = bandwidthRight.process (xR);

    const float earlyL = processEarly (lines[earlyLeft], r * 0.3 + l * 0.5, r * 0.2 + l * 0.4);
    const float earlyR = processEarly (lines[earlyRight], r * 0.5 + l * 0.3, r * 0.4 + l * 0.2);

    const float p = pre.delay ((float) ((l + r) * 0.5));
    float d = p;
    for (int k = 0; k < 4; ++k)
        d = lines[inputAllpass1 + k].allpass (d, inputAllpassCoefficients[k]);

    // Read from the inside out: first allpass, static delay, damping, second allpass, static
    // delay. Both halves must be finished before either feedback value is replaced, so that each
    // hears the other one sample late.
    const float bL = l2.delay (al2.allpass (dampingLeft.process (l1.delay (al1.allpass (d + feedbackLeft, densityValue))),
                                            decayDiffusion2));
    const float bR = r2.delay (ar2.allpass (dampingRight.process (r1.delay (ar1.allpass (d + feedbackRight, densityValue))),
                                            decayDiffusion2));
    feedbackLeft = decayNow * bR;
    feedbackRight = decayNow * bL;

    // Read after this sample's writes, which is why the block path looks one slot further ahead.
    // Taps, signs and term order must stay matched with leftTaps and rightTaps, or the two paths
    // would differ.
    const double tankLeft = r1.readTap (1) * 0.6 + r1.readTap (0) * 0.6 - ar2.readTap (0) * 0.6 + r2.readTap (0) * 0.6
                          - l1.readTap (0) * 0.6 - al2.readTap (0) * 0.6 - l2.readTap (0) * 0.6;
    const double tankRight = l1.readTap (2) * 0.6 + l1.readTap (1) * 0.6 - al2.readTap (1) * 0.6 + l2.readTap (1) * 0.6
                           - r1.readTap (2) * 0.6 - ar2.readTap (1) * 0.6 - r2.readTap (1) * 0.6;

    // An early mix of 1 gives the tank alone and 0 the early reflections alone.
    const float early = earlyMixValue;
    const float wetL = early * (float) tankLeft + (1.0f - early) * earlyL;
    const float wetR = early * (float) tankRight + (1.0f - early) * earlyR;
    // Gain scales the dry signal as well: at a mix of 0 the output is the input times the gain.
    yL = ((wetL - xL) * mixNow + xL) * gainValue;
    yR = ((wetR - xR) * mixNow + xR) * gainValue;
}

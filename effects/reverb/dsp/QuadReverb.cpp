/*
 * Runs two plate cores side by side, each followed by its own high-pass and pan, and adds their
 * outputs. Parameters come in two groups of five, one per core, followed by the pans and the
 * stereo switch. applyParameter() passes group values to the core or high-pass, while
 * processPiece() reads the pans directly.
 */
#include "QuadReverb.h"

#include "PlateSettings.h"

#include <algorithm>

namespace
{
    const char* const names[QuadReverb::numParameters] = {
        "First Lv", "PreDelay", "Decay", "LowPass", "HighPass",
        "SecondLv", "PreDelay", "Decay", "LowPass", "HighPass",
        "Pan 1", "Pan 2", "Stereo",
    };

    void setUpCore (PlateReverb& core)
    {
        core.setParameter (0.0f, PlateReverb::damping);
        core.setParameter (1.0f, PlateReverb::density);
    }
}

QuadReverb::QuadReverb()
    : ReverbProcessor (numParameters, names),
      bufferLeft (new float[maxPiece]()), bufferRight (new float[maxPiece]())
{
    // The core pointers must be set before reset(), which reaches the cores through them.
    halves[0].core = &core1;
    halves[1].core = &core2;
    reset();

    for (int half = 0; half < 2; ++half)
    {
        const int base = half * 5;
        auto& core = *halves[half].core;
        setParameter (base + firstLevel, 1.0f);
        setParameter (base + highPass1, 0.0f);
        setUpCore (core);
        setParameter (base + lowPass1, 1.0f);
        setParameter (base + decay1, 0.5f);
        setParameter (base + preDelay1, 0.0f);
        core.setParameter (1.0f, PlateReverb::mix);
        core.setParameter (1.0f, PlateReverb::earlyMix);
    }
    setParameter (pan1, 0.5f);
    setParameter (pan2, 0.5f);
    setParameter (stereo, 0.0f);
}

void QuadReverb::applyParameter (int index)
{
    const float x = values[index];
    if (index >= pan1)
    {
        if (index == stereo)
            splitInputs = x > 0.001f;
        return;   // the pans are read while processing
    }

    // Index 7, for example, is half 1, slot 2: the second Decay.
    auto& half = halves[index / 5];
    auto& core = *half.core;
    switch (index % 5)
    {
        case firstLevel:
            // At or below this level the second core is not run at all, and the first writes
            // straight to the output.
            if (index == secondLevel)
                secondCoreOn = x > 0.00001f;
            // Each core's gain tops out at 0.45, so the two together reach 0.9.
            core.setParameter (x * 0.45f, PlateReverb::gain);
            break;
        case preDelay1:
            core.setParameter (x, PlateReverb::predelay);
            break;
        case decay1:
            PlateSettings::setDecay (core, x);
            break;
        case lowPass1:
            PlateSettings::setLowPass (core, x);
            break;
        case highPass1:
            half.highPass.set (x);
            break;
        default:
            break;
    }
}

void QuadReverb::resetHalf (Half& half, int decayIndex)
{
    // The rate goes in first because the core's reset() sizes its lines from it. The control rate
    // is about one millisecond in whole samples: 44 at 44100 Hz.
    half.core->setSampleRate (sampleRate);
    half.core->setControlRate ((int) (sampleRate * 0.001));
    half.core->reset();
    applyParameter (decayIndex);
    half.highPass.reset (sampleRate);
}

void QuadReverb::reset()
{
    resetHalf (halves[0], decay1);
    resetHalf (halves[1], decay2);
    std::fill (bufferLeft.get(), bufferLeft.get() + maxPiece, 0.0f);
    std::fill (bufferRight.get(), bufferRight.get() + maxPiece, 0.0f);
}

void QuadReverb::sampleRateChanged()
{
    reset();
    applyAllParameters();
}

void QuadReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    // Splitting keeps each piece within the maxPiece samples the scratch buffers hold.
    inPieces (numSamples, maxPiece, [&] (int start, int count) {
        processPiece (inLeft + start, inRight + start, outLeft + start, outRight + start, count);
    });
}

void QuadReverb::processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    // Read once, so the choice of buffers and the early return below agree.
    const bool second = secondCoreOn;
    // With both cores on, the first must not write to the output: that could overwrite input the
    // second still needs when buffers are shared, and the second core's output would replace it.
    float* aL = second ? bufferLeft.get() : outLeft;
    float* aR = second ? bufferRight.get() : outRight;

    // When split, the first core gets the left input on both sides and the second core the right;
    // otherwise both get the stereo pair.
    core1.process (inLeft, splitInputs ? inLeft : inRight, aL, aR, n);
    const float p1 = values[pan1];
    halves[0].highPass.process (aL, aR, n);
    for (int i = 0; i < n; ++i)
    {
        // A linear balance: a pan of 0.25 keeps 0.75 of the left and 0.25 of the right, and 0.5
        // halves both.
        aL[i] = (1.0f - p1) * aL[i];
        aR[i] = p1 * aR[i];
    }

    if (! second)
        return;

    core2.process (splitInputs ? inRight : inLeft, inRight, outLeft, outRight, n);
    const float p2 = values[pan2];
    halves[1].highPass.process (outLeft, outRight, n);
    for (int i = 0; i < n; ++i)
    {
        outLeft[i] = (1.0f - p2) * outLeft[i] + aL[i];
        outRight[i] = p2 * outRight[i] + aR[i];
    }
}

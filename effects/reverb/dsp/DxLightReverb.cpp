/*
 * Drives one plate reverb from five stored settings, with three more core settings fixed by the
 * constructor. Each stored value reaches the core through applyParameter. A new sample rate resets
 * the core first and then sends the settings again.
 */
#include "DxLightReverb.h"

#include "PlateSettings.h"

namespace
{
    const char* const names[DxLightReverb::numParameters] = { "Mix", "PreDelay", "Decay", "Cutoff", "Level" };
    const float defaults[DxLightReverb::numParameters] = { 1.0f, 0.18f, 0.4f, 0.84f, 1.0f };
}

DxLightReverb::DxLightReverb() : ReverbProcessor (numParameters, names)
{
    reset();
    core.setParameter (0.0f, PlateReverb::damping);
    core.setParameter (1.0f, PlateReverb::density);
    core.setParameter (1.0f, PlateReverb::earlyMix);
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, defaults[i]);
}

void DxLightReverb::applyParameter (int index)
{
    const float x = values[index];
    switch (index)
    {
        case mix:      core.setParameter (x, PlateReverb::mix); break;
        case preDelay: core.setParameter (x, PlateReverb::predelay); break;
        case decay:    PlateSettings::setDecay (core, x); break;
        case cutoff:   PlateSettings::setLowPass (core, x); break;
        // Scaled so that a full Level of 1.0 gives the core a gain of 0.45.
        case level:    core.setParameter (x * 0.45f, PlateReverb::gain); break;
        default:       break;
    }
}

void DxLightReverb::reset()
{
    core.setSampleRate (sampleRate);
    // One thousandth of the sample rate, truncated: 44100 gives 44.
    core.setControlRate ((int) (sampleRate * 0.001));
    core.reset();
    // Only the decay is sent again here; sampleRateChanged follows up with the others.
    applyParameter (decay);
}

void DxLightReverb::sampleRateChanged()
{
    reset();
    applyAllParameters();
}

void DxLightReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    core.process (inLeft, inRight, outLeft, outRight, numSamples);
}

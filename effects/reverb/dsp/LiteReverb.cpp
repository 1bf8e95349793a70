/*
 * Runs one plate core followed by a stereo high-pass. Three settings go to the core and the fourth
 * to the high-pass; mix, gain and the other core values are fixed by the constructor. reset passes
 * on the sample rate, which the high-pass needs before its setting is applied.
 */
#include "LiteReverb.h"

#include "PlateSettings.h"

namespace
{
    const char* const names[LiteReverb::numParameters] = { "PreDelay", "Decay", "LowPass", "HighPass" };
}

LiteReverb::LiteReverb() : ReverbProcessor (numParameters, names)
{
    reset();
    setParameter (highPass, 0.0f);
    core.setParameter (0.0f, PlateReverb::damping);
    core.setParameter (1.0f, PlateReverb::density);
    setParameter (lowPass, 1.0f);
    setParameter (decay, 0.5f);
    setParameter (preDelay, 0.0f);
    core.setParameter (1.0f, PlateReverb::earlyMix);
    core.setParameter (1.0f, PlateReverb::mix);
    // applyParameter has no case for the gain, so this level stays fixed.
    core.setParameter (0.45f, PlateReverb::gain);
}

void LiteReverb::applyParameter (int index)
{
    const float x = values[index];
    switch (index)
    {
        case preDelay:
            core.setParameter (x, PlateReverb::predelay);
            break;
        case decay:
            PlateSettings::setDecay (core, x);
            break;
        case lowPass:
            PlateSettings::setLowPass (core, x);
            break;
        case highPass:
            outputHighPass.set (x);
            break;
        default:
            break;
    }
}

void LiteReverb::reset()
{
    core.setSampleRate (sampleRate);
    core.setControlRate ((int) (sampleRate * 0.001));
    core.reset();
    // Sends the decay again after the core's reset; the other settings are not repeated here.
    applyParameter (decay);
    outputHighPass.reset (sampleRate);
}

void LiteReverb::sampleRateChanged()
{
    // The order matters: set computes the high-pass coefficient from the rate stored by this
    // reset, so applying the settings first would use the old rate.
    reset();
    applyAllParameters();
}

void LiteReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    core.process (inLeft, inRight, outLeft, outRight, numSamples);
    // Works in place on what the core has just written, and does nothing while the high-pass is
    // off.
    outputHighPass.process (outLeft, outRight, numSamples);
}

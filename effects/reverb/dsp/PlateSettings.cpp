/*
 * Scales two settings for the core: a setting of 1 becomes size 0.99873 or bandwidth 0.9964.
 */
#include "PlateSettings.h"

#include "PlateReverb.h"

void PlateSettings::setDecay (PlateReverb& core, float x)
{
    core.setParameter ((float) ((x + 0.37) * 0.729), PlateReverb::size);
    core.setParameter (x, PlateReverb::decay);
}

void PlateSettings::setLowPass (PlateReverb& core, float x)
{
    core.setParameter ((float) ((x + 0.06) * 0.94), PlateReverb::bandwidth);
}

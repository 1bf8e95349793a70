#pragma once

class PlateReverb;

// The reverb plug-ins' common mapping of their Decay and LowPass settings (0..1) onto a plate core.
namespace PlateSettings
{
    // Size (x + 0.37) * 0.729 and decay x: a change clears the tail.
    void setDecay (PlateReverb& core, float x);
    // Input bandwidth (x + 0.06) * 0.94.
    void setLowPass (PlateReverb& core, float x);
}

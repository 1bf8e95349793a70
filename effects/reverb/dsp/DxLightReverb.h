#pragma once

#include "PlateReverb.h"
#include "ReverbProcessor.h"

// The stereo plate reverb the engine's built-in dual reverb runs twice. Mix and Level at 1.0 give the
// reverb fully on; PreDelay, Decay and Cutoff are the per-instance settings the built-in effect drives.
class DxLightReverb : public ReverbProcessor
{
public:
    enum Parameter { mix, preDelay, decay, cutoff, level, numParameters };

    DxLightReverb();

    void reset() override;
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) override;

    PlateReverb& getCore() noexcept { return core; }

private:
    void applyParameter (int index) override;
    void sampleRateChanged() override;

    PlateReverb core;
};

/*
 * Pairs a plate core with a high-pass behind the common processor interface.
 */
#pragma once

#include "OutputHighPass.h"
#include "PlateReverb.h"
#include "ReverbProcessor.h"

// One plate reverb with predelay, decay, low-pass and an output high-pass.
class LiteReverb : public ReverbProcessor
{
public:
    // The order must match the names table, which is indexed by these values.
    enum Parameter { preDelay, decay, lowPass, highPass, numParameters };

    LiteReverb();

    void reset() override;
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) override;

    PlateReverb& getCore() noexcept { return core; }
    const OutputHighPass& getHighPass() const noexcept { return outputHighPass; }

private:
    // Reads the stored value at index and passes it to the core or the high-pass; unknown indices
    // are ignored.
    void applyParameter (int index) override;
    void sampleRateChanged() override;

    PlateReverb core;
    OutputHighPass outputHighPass;
};

#pragma once

#include "OutputHighPass.h"
#include "PlateReverb.h"
#include "ReverbProcessor.h"

#include <memory>

// Two independently set plate reverbs side by side, each with level, predelay, decay, low-pass, high-pass
// and pan, fed as one stereo pair or as two mono halves.
class QuadReverb : public ReverbProcessor
{
public:
    enum Parameter
    {
        firstLevel, preDelay1, decay1, lowPass1, highPass1,
        secondLevel, preDelay2, decay2, lowPass2, highPass2,
        pan1, pan2, stereo, numParameters
    };

    QuadReverb();

    void reset() override;
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) override;

    PlateReverb& getCore (int index) noexcept { return index == 0 ? core1 : core2; }

    // Size of the buffers that hold the first core's output while the second one runs.
    static constexpr int maxPiece = 2048;

private:
    struct Half
    {
        PlateReverb* core;
        OutputHighPass highPass;
    };

    void applyParameter (int index) override;
    void sampleRateChanged() override;
    void resetHalf (Half& half, int decayIndex);
    void processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples);

    PlateReverb core1, core2;
    Half halves[2];
    std::unique_ptr<float[]> bufferLeft, bufferRight;
    bool secondCoreOn = true;
    bool splitInputs = false;
};

/*
 * Holds the state of an echo and plate chain whose settings arrive as 0..1 values. applyParameter
 * spreads them over the cores, lines and filters, and process then uses the cached results. The
 * tempo comes in separately and changes only the echo time.
 */
#pragma once

#include "FractionalDelayLine.h"
#include "OnePoleFilter.h"
#include "OutputHighPass.h"
#include "PlateReverb.h"
#include "ReverbProcessor.h"

#include <memory>

// Tempo-synced stereo echo into one plate reverb (or two, the second slightly detuned, for a wider image),
// then an output high-pass and panner.
class EchoReverb : public ReverbProcessor
{
public:
    // Indexes the names and defaults tables as well as the stored values, so a new entry needs the
    // same position in both tables.
    enum Parameter
    {
        preDelay, decay, lowPass, highPass, stereoIn, deviate, echoVolume, echoTime, feedback, filter,
        filterType, panOut, numParameters
    };

    EchoReverb();

    bool getParameterText (int index, char* text, int maxChars) const override;
    void reset() override;
    void setTempo (float bpm) override;
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) override;

    float getTempo() const noexcept { return tempo; }
    int getEchoLength() const noexcept { return echoLength; }
    // Every index other than 0 returns the second core.
    PlateReverb& getCore (int index) noexcept { return index == 0 ? core1 : core2; }

    // Longest piece processed at once (the second core's scratch channel).
    static constexpr int maxPiece = 2048;

private:
    void applyParameter (int index) override;
    void sampleRateChanged() override;
    void setUpCores();
    void applyEchoTime();
    void updateEchoLoopGain();
    void processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples);

    PlateReverb core1, core2;
    FractionalDelayLine echoLineLeft, echoLineRight;
    OnePoleFilter echoFilterLeft, echoFilterRight;
    OutputHighPass outputHighPass;
    std::unique_ptr<float[]> scratch;

    float tempo = 120.0f;
    // Note length last applied, as a share of the line and before clamping; -1 forces the next
    // applyEchoTime to set the delay.
    float echoFraction = -1.0f;
    // In samples, three seconds at 44100 until the sample rate changes.
    int echoLength = 132300;
    int noteNumerator = 1, noteDenominator = 4;
    // Last outputs of the two lines, kept between blocks.
    float echoLeft = 0.0f, echoRight = 0.0f;
    float echoLevel = 0.0f;
    float echoFeedback = 0.0f;
    // Feedback after the high-pass limit; this, not echoFeedback, is what the sample loop uses.
    float echoLoopGain = 0.0f;
    float deviateSquared = 0.0f;
    float leftGain = 1.0f, rightGain = 1.0f;
    bool secondCoreOn = false;
};

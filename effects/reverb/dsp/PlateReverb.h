#pragma once

#include "MultiTapDelay.h"
#include "StateVariableFilter.h"
#include "StateVariableFilterLanes.h"

// Figure-of-eight plate reverberator: input bandwidth filter, predelay, four input diffusers and two
// cross-coupled tank halves (allpass, static delay, damping, allpass, static delay), plus two multi-tap
// early-reflection lines and a balance between the tank and the early reflections.
//
// All lines own fixed buffers, so after construction nothing allocates; a size change clears only the part
// of the tank lines in use.
//
// Two ways through a block, with one state: the per-sample reference, and the block path, which runs up to
// maxRun samples stage by stage (filters, early lines, diffusers, tank halves, output taps) wherever no
// stage would read a slot the same run writes (the tank's loop is far longer than a run at usual rates).
// The block path computes every line exactly as the reference; its four filters take the folded step of
// StateVariableFilterLanes, within float rounding of the four passes.
class PlateReverb
{
public:
    enum Parameter { damping = 0, density, bandwidth, decay, predelay, size, gain, mix, earlyMix };

    // The lines, for inspection.
    enum Line
    {
        predelayLine,
        inputAllpass1, inputAllpass2, inputAllpass3, inputAllpass4,
        tankAllpassLeft1, staticLeft1, tankAllpassLeft2, staticLeft2,
        tankAllpassRight1, staticRight1, tankAllpassRight2, staticRight2,
        earlyLeft, earlyRight,
        numLines
    };

    PlateReverb();

    void setParameter (float value, int index);
    float getParameter (int index) const;

    void setSampleRate (float rate) { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }
    void setControlRate (int samples) { controlRate = samples; }

    void reset();

    // Inputs and outputs may be the same buffers.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples);

    // For tests: the per-sample reference only, or the block path wherever it may run (the default); and
    // the block path with the filters' four passes instead of their folded step, which must then give the
    // reference's output bit for bit.
    void useReferenceOnly (bool referenceOnly) noexcept { referenceOnlyPath = referenceOnly; }
    void useFourPassFilters (bool fourPass) noexcept { fourPassFilters = fourPass; }
    static constexpr int maxRun = 128;

    const MultiTapDelay& getLine (Line line) const { return lines[line]; }

private:
    struct Smoothed
    {
        float value = 0.0f;
        float step = 0.0f;
        void aim (float target, int numSamples) noexcept { step = (target - value) / (float) numSamples; }
        float next() noexcept { return value += step; }
    };

    void resizeTank();
    void resizeEarly();
    float predelayTarget() const noexcept;
    void snapSmoothed();
    float processEarly (MultiTapDelay& line, double input, double direct) noexcept;
    int predelayLength (float samples) const noexcept;
    // The second tank allpasses' coefficient for a (smoothed) decay.
    static float diffusionFor (float decay) noexcept
    {
        const float v = decay + 0.15f;
        return v < 0.25f ? 0.25f : (v > 0.5f ? 0.5f : v);
    }
    static constexpr float inputAllpassCoefficients[4] = { 0.75f, 0.75f, 0.625f, 0.625f };

    // One sample through the reference path.
    void processSample (float xL, float xR, float& yL, float& yR) noexcept;
    // The longest run the lines allow the block path (below minRun it does not pay); it changes only when
    // the lines are resized, so resizeTank and resizeEarly keep it in runCeiling.
    int longestRun() const noexcept;
    void processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;
    void processPredelayRun (const float* samples, const float* in, float* out, int n) noexcept;
    // An early line's input is r x inputRight + l x inputLeft, its direct part r x directRight + l x directLeft.
    struct EarlyWeights { double inputRight, inputLeft, directRight, directLeft; };
    void processEarlyRun (MultiTapDelay& line, const float* l, const float* r, const EarlyWeights& w, float* out,
                          int n) noexcept;
    static constexpr int minRun = 8;

    float sampleRate = 44100.0f;
    float dampingValue = 18000.0f;   // stored as 1 - value
    float densityValue = 0.0f;
    float bandwidthValue = 18000.0f;
    float decayValue = 0.5f;
    float predelayValue = 4410.0f;
    float sizeValue = 1.0f;          // stored as value * 0.95 + 0.05
    float gainValue = 1.0f;
    float mixValue = 1.0f;
    float earlyMixValue = 1.0f;

    // Only these follow their targets smoothly; early mix and gain apply at once.
    Smoothed mixSmooth, bandwidthSmooth, dampingSmooth, predelaySmooth, decaySmooth;
    bool snapPending = true;   // the first block after a reset starts at the targets

    float decayDiffusion2 = 0.25f;
    int controlRate = 44;
    int controlCounter = 0;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;

    StateVariableFilter bandwidthLeft, bandwidthRight, dampingLeft, dampingRight;
    StateVariableFilterLanes filterLanes;   // the four filters above in the block path
    bool referenceOnlyPath = false, fourPassFilters = false;
    int runCeiling = 0;
    MultiTapDelay lines[numLines];
};

// Maximizer: a stereo-linked look-ahead peak limiter.
//
// Both channels pass a short delay (the look-ahead, sample rate / 800 samples); a gain envelope follows the
// scaled peak level so that no output sample exceeds the ceiling. The envelope rises in steps planned over
// the look-ahead towards each coming peak, is never below the level of the sample leaving the delay line,
// and falls back with a fast release that slower followers of the program level and an adaptive threshold
// hold up. Levels are amplitudes times 31.999996 (full scale about 32); the output gain is ceiling/envelope.
//
// Arithmetic is single precision except where a product is marked as done in double; the (x + 1) - 1 and
// (x + 64) - 64 roundings fix the coefficient and threshold grids. All buffers are fixed-size members
// (sized for the highest rate), so nothing here allocates.
#pragma once

#include <cstdint>

class Maximizer
{
public:
    static constexpr int kMaxLookahead = 480; // 384000 Hz / 800

    Maximizer();
    virtual ~Maximizer();

    // Threshold in tenths of a dB below full scale (0 = 0 dB, 300 = -30 dB).
    virtual void setThreshold (int16_t tenths);
    // Output ceiling in tenths of a dB below full scale (0 gives 31.90625, just under full scale).
    virtual void setCeiling (int16_t tenths);
    // The look-ahead in samples: what the output lags the input.
    virtual int getLatency() const;
    // Rates are limited to 2000..384000 (below 10: 44100); an unchanged rate does nothing.
    virtual void setSampleRate (double rate);
    // Clears the running state (host resume).
    virtual void reset();

    // Processes n samples; the outputs may be the inputs.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

    double getCeiling() const noexcept { return ceiling; }
    float getThresholdLevel() const noexcept { return thresholdLevel; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getEnvelope() const noexcept { return envelope; }

private:
    enum class Source : uint8_t { heldLevel, holdCandidate, envelope };

    inline void processSample (float xL, float xR, float& yL, float& yR) noexcept __attribute__ ((always_inline));
    void holdStage (float level, float old, int p) noexcept;
    void envelopeStage (float old, int p) noexcept;
    void cycleUpdate() noexcept;
    void adaptThreshold() noexcept;
    void retune (float x) noexcept;
    float compareValue() const noexcept;
    void clearBuffers() noexcept;

    // Configuration.
    float thresholdLevel = 31.999996f;
    float gateBase = 1.2832031f;
    float thresholdTarget = 31.499996f;
    double ceiling = 31.90625;
    double sampleRate = 0.0;
    int lookahead = 0, shortWindow = 0, longWindow = 0;
    float attackCoefficient = 0, fastRelease = 0, slowRelease = 0, slowAttack = 0;

    float envelopeHistory[kMaxLookahead] {};
    float levelHistory[kMaxLookahead] {};
    float delayLeft[kMaxLookahead] {};
    float delayRight[kMaxLookahead] {};
    uint16_t position = 0;

    // Running state.
    float adaptiveThreshold = 31.999996f;
    float kneeLevel = 14.580009f, holdLevel = 14.580009f;
    float blockPeakFraction = -1.0f;
    float heldLevel = 32, shortPeak = 32, longPeak = 32, slowTarget = 32, peakTarget = 32, peakReference = 32,
          attackStopLevel = 32, creepLimit = 32, releaseFloor = 32, holdCandidate = 32, lastLevel = 32;
    float slowPeak = 1.0f, cyclePeak = 1.0f;
    float envelope = 32, slowEnvelope = 32, averageEnvelope = 32;
    float gateLevel = 1.2832031f;
    float attackStep = 0.0000152587890625f, attackPlan = -1.0f, lowLevel = -1.0f;
    Source compareSource = Source::heldLevel;
    uint16_t heldCount = 0, shortCount = 0, longCount = 0, holdCount = 0, thresholdHold = 0;
    uint8_t cycleCount = 0, cycleLimit = 200, attackState = 0, lowCount = 0, gateCount = 0;
    bool thresholdPending = false, loud = false, attacking = false;
};

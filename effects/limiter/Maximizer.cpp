#include "Maximizer.h"

#include "LimiterLookAhead.h"
#include "LimiterSampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kLevelScale = 31.999996f; // amplitude to level: full scale is about 32
constexpr float kUnityEnvelope = 32.0f;   // the envelope at unity gain
constexpr float kUnusableInput = 9.9999999e36f;

// Levels derived from the threshold T. Those marked double are applied with mulD.
constexpr double kKneeRatio = 0.4556253375000625;   // knee and hold floor, about -6.8 dB below T
constexpr double kSettleRatio = 0.984375;           // where the adaptive threshold settles: T x 63/64
constexpr float kGateRatio = 0.0401001f;            // gate for the configured threshold, about -28 dB
constexpr float kRaisedGateRatio = 0.0404001f;      // gate for an adaptive threshold above T

// Attack planning.
constexpr float kInitialAttackStep = 0.0000152587890625f; // 2^-16
constexpr float kPeakGridRatio = 1.4142135f;              // the step is rounded to the grid of peak x sqrt 2
constexpr float kLowLevelRatio = 0.01023293f;             // below peak x this the envelope only creeps
constexpr float kAttackStopRatio = 0.9946f;               // the attack counts as done above peak x this
constexpr double kAttackStepShrink = 0.7483314773547883;  // an overshooting step shrinks by this

// Release and hold.
constexpr double kFloorMargin = 1.0009765625;         // the release floor sits 2^-10 above what it follows
constexpr double kJustAbove = 1.0000001676380634;     // a floor just above the leaving sample
constexpr double kCreep = 1.0000001;                  // slow rise of a held envelope
constexpr float kQuietRatio = 0.015625f;              // a leaving sample below envelope x 2^-6 is quiet
constexpr int kAttackCycles = 39;                     // cycles an attack state lasts at most
constexpr int kGateCycles = 79;                       // cycles the gate stays open after a loud cycle
constexpr int kLowCycles = 118;                       // cycles the low level is kept at most
constexpr int kHoldCycles = 120;                      // cycles the slow envelope holds after a peak
constexpr int kThresholdHoldCycles = 399;             // cycles a raised threshold holds before it falls

// Followers of the program level, per cycle.
constexpr double kBlockPeakRatio = 0.35999995097517967; // the cycle peak fraction that may raise the threshold
constexpr float kAverageCoefficient = 0.9959786f;
constexpr double kThresholdApproach = 0.9967;           // the threshold's step towards its settling level
constexpr float kLoudRatio = 0.8911004f;                // -1 dB: the slow envelope this close to the peak is loud
constexpr float kSlowPeakDecay = 0.99956685f;

// A product done in double precision and rounded back to single.
inline float mulD (float a, double b) noexcept
{
    return (float) ((double) a * b);
}

// Coefficients live on the grid of (c + 1) in single precision.
inline float onCoefficientGrid (double c) noexcept
{
    return (float) (c + 1.0) - 1.0f;
}
} // namespace

Maximizer::Maximizer()
{
    setSampleRate (44100.0);
}

Maximizer::~Maximizer() = default;

void Maximizer::setThreshold (int16_t tenths)
{
    // 10^(-tenths / 200) as exp (tenths x -ln 10 / 200), times the level scale.
    float t = (float) (std::exp ((double) tenths * -0.01151292546497023) * 31.999996185302734);
    t = (t + 64.0f) - 64.0f; // the threshold grid is that of values near 64

    thresholdLevel = adaptiveThreshold = t;
    gateLevel = gateBase = t * kGateRatio;
    thresholdTarget = mulD (t, kSettleRatio);
    const float k = mulD (t, kKneeRatio);
    kneeLevel = k;

    if (shortCount == 0)
    {
        lastLevel = holdCandidate = releaseFloor = peakTarget = slowTarget = longPeak = shortPeak = heldLevel = t;
        averageEnvelope = slowEnvelope = t;
        holdLevel = k;
    }
    else if (holdLevel < k)
    {
        holdLevel = k;
    }
}

void Maximizer::setCeiling (int16_t tenths)
{
    if (tenths <= 0)
    {
        ceiling = 31.90625;
        return;
    }
    // 32 * 10^(-c/200) on a grid that gets finer as the ceiling gets lower.
    const double v = std::pow (10.0, -(double) tenths / 200.0);
    double scale;
    float step;
    if (tenths <= 60)       { scale = 32768.0;  step = 1.0f / 1024.0f; }
    else if (tenths <= 120) { scale = 65536.0;  step = 1.0f / 2048.0f; }
    else if (tenths <= 180) { scale = 131072.0; step = 1.0f / 4096.0f; }
    else if (tenths <= 240) { scale = 262144.0; step = 1.0f / 8192.0f; }
    else                    { scale = 524288.0; step = 1.0f / 16384.0f; }
    const auto code = (uint16_t) (uint32_t) (v * scale);
    ceiling = (double) ((float) code * step);
}

int Maximizer::getLatency() const
{
    return lookahead;
}

void Maximizer::setSampleRate (double rate)
{
    rate = LimiterSampleRate::limit (rate);
    if (rate == sampleRate)
        return;

    sampleRate = rate;
    const int r = (int) std::lround (rate);
    lookahead = (uint16_t) LimiterLookAhead::samplesAt (rate);
    shortWindow = r / 492;
    longWindow = (uint16_t) (6 * shortWindow);

    // The attack spreads a step over the look-ahead; the fast release falls by 40 dB in 1/100.65 s (about
    // 10 ms), the slow one in 1/0.7056 s (about 1.4 s).
    attackCoefficient = onCoefficientGrid (0.9885530946569389 / lookahead);
    fastRelease = onCoefficientGrid (std::pow (0.01, 100.650075 / r));
    slowRelease = onCoefficientGrid (std::pow (0.01, 0.7056075 / r));
    slowAttack = onCoefficientGrid ((double) slowRelease * 10.0 - 9.0);

    position = 0;
    clearBuffers();
}

void Maximizer::clearBuffers() noexcept
{
    std::memset (envelopeHistory, 0, sizeof (envelopeHistory));
    std::memset (levelHistory, 0, sizeof (levelHistory));
    std::memset (delayLeft, 0, sizeof (delayLeft));
    std::memset (delayRight, 0, sizeof (delayRight));
}

void Maximizer::reset()
{
    const float t = thresholdLevel;
    heldCount = shortCount = longCount = 0;
    cycleCount = 0;
    blockPeakFraction = -1.0f;
    adaptiveThreshold = heldLevel = shortPeak = longPeak = slowTarget = peakTarget = holdCandidate = t;
    releaseFloor = lastLevel = slowEnvelope = averageEnvelope = t;
    thresholdTarget = mulD (t, kSettleRatio);
    kneeLevel = holdLevel = mulD (t, kKneeRatio);
    gateLevel = gateBase;
    peakReference = attackStopLevel = creepLimit = envelope = kUnityEnvelope;
    slowPeak = cyclePeak = 1.0f;
    attackStep = kInitialAttackStep;
    attackPlan = lowLevel = -1.0f;
    compareSource = Source::heldLevel;
    attackState = lowCount = gateCount = 0;
    holdCount = thresholdHold = 0;
    position = 0;
    thresholdPending = loud = attacking = false;
    clearBuffers();
}

float Maximizer::compareValue() const noexcept
{
    switch (compareSource)
    {
        case Source::holdCandidate: return holdCandidate;
        case Source::envelope:      return envelope;
        case Source::heldLevel:     break;
    }
    return heldLevel;
}

inline void Maximizer::processSample (float xL, float xR, float& yL, float& yR) noexcept
{
    // The louder channel's level; unusable input (NaN, infinite, absurdly large) enters the delay as
    // silence and sets the envelope back to unity.
    const float a = std::max (std::fabs (xL), std::fabs (xR));
    float level, storeL, storeR;
    if (std::isnan (xL) || std::isnan (xR) || a > kUnusableInput)
    {
        level = thresholdLevel;
        envelope = kUnityEnvelope;
        storeL = storeR = 0.0f;
    }
    else
    {
        level = a * kLevelScale;
        storeL = xL;
        storeR = xR;
    }

    // The sample leaving the look-ahead now.
    const int p = position;
    const float old = levelHistory[p];
    const float dL = delayLeft[p];
    const float dR = delayRight[p];

    holdStage (level, old, p);

    // Short window: the peak of the last shortWindow samples, and the slow followers' target.
    if (++shortCount > shortWindow || level > shortPeak)
    {
        shortPeak = level;
        shortCount = 1;
        slowTarget = std::max (level, holdLevel);
        if (slowTarget < longPeak && longPeak <= slowEnvelope)
            slowTarget = longPeak;
    }

    // Long window: the peak over longWindow samples.
    if (++longCount > longWindow || level >= longPeak)
    {
        longCount = shortCount;
        longPeak = shortPeak;
    }

    envelopeStage (old, p);

    // This level goes into the look-ahead history, and is the next sample's "last level" in the hold stage.
    lastLevel = level;
    levelHistory[p] = level;

    // Slow envelope: attacks towards its target, releases while the signal is loud, else creeps up and the
    // hold count runs down.
    if (slowTarget > slowEnvelope)
        slowEnvelope = (slowEnvelope - slowTarget) * slowAttack + slowTarget;
    else if (loud || level > gateLevel)
        slowEnvelope = (slowEnvelope - slowTarget) * slowRelease + slowTarget;
    else
    {
        slowEnvelope = mulD (slowEnvelope, kCreep);
        if (holdCount != 0)
            --holdCount;
    }

    // Store this sample in the look-ahead; each time the write position wraps (once per look-ahead length,
    // a "cycle") the slow followers and the threshold are updated.
    envelopeHistory[p] = slowEnvelope;
    delayLeft[p] = storeL;
    delayRight[p] = storeR;
    if (p + 1 >= lookahead)
    {
        position = 0;
        cycleUpdate();
    }
    else
    {
        position = (uint16_t) (p + 1);
    }

    // Output: the sample leaving the look-ahead times ceiling / envelope.
    const float g = 1.0f / envelope;
    yL = (float) ((double) dL * ceiling * (double) g);
    yR = (float) ((double) dR * ceiling * (double) g);
}

void Maximizer::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        processSample (inLeft[i], inRight[i], outLeft[i], outRight[i]);
}

void Maximizer::holdStage (float level, float old, int p) noexcept
{
    if (! (++heldCount > lookahead || lastLevel > compareValue()))
        return;

    heldCount = 0;
    heldLevel = lastLevel;

    if (envelope >= releaseFloor)
    {
        if (attackState == 0)
        {
            if (! attacking || level <= lastLevel)
            {
                compareSource = (adaptiveThreshold > envelopeHistory[p] || envelope <= holdCandidate)
                                    ? Source::envelope : Source::holdCandidate;
                attackState = 1;
            }
            else
            {
                compareSource = Source::heldLevel;
            }
        }
        else
        {
            const bool leavingLoud = old > envelope * kQuietRatio;
            if (leavingLoud || attackState > kAttackCycles)
            {
                if (leavingLoud)
                    attackState = 0;
                if (attacking && envelope > releaseFloor)
                    attacking = false;
                if (adaptiveThreshold > envelopeHistory[p])
                {
                    compareSource = Source::envelope;
                    releaseFloor = mulD (adaptiveThreshold, kFloorMargin);
                }
                else
                {
                    compareSource = Source::holdCandidate;
                    releaseFloor = holdCandidate = mulD (envelopeHistory[p], kFloorMargin);
                }
            }
        }
    }

    if (heldLevel > releaseFloor)
    {
        releaseFloor = heldLevel;
        if (heldLevel >= peakTarget || peakTarget == envelope || envelope > shortPeak)
        {
            peakTarget = heldLevel;
            compareSource = Source::heldLevel;
        }
    }

    if (old > releaseFloor)
    {
        if (old <= envelope)
        {
            compareSource = Source::heldLevel;
            releaseFloor = std::min (mulD (old, kJustAbove), envelope);
            if (peakTarget == envelope)
                peakTarget = releaseFloor;
        }
        else
        {
            if (releaseFloor > envelope)
            {
                attackState = 0;
                attacking = true;
            }
            envelope = releaseFloor = old;
        }
    }

    if (envelope > shortPeak || releaseFloor > peakTarget)
        peakTarget = releaseFloor;
}

void Maximizer::envelopeStage (float old, int p) noexcept
{
    // Envelope: towards a coming peak in planned steps (attack), else released towards the peak target or
    // the leaving sample.
    const float target = peakTarget;
    if (target > envelope)
    {
        if (attackPlan != target)
        {
            float plan = (target - envelope) * attackCoefficient;
            peakReference = target >= 1e38f ? 1.4142135e38f : target * kPeakGridRatio;
            plan = (plan + peakReference) - peakReference; // quantises the step to the peak's grid
            if (attackStep >= envelope)
                attackStep = target * 2.384185791015625e-07f; // 2^-22
            if (plan > attackStep)
                attackStep = plan;
            creepLimit = peakReference = attackPlan = target;
            lowLevel = target * kLowLevelRatio;
            attackStopLevel = target * kAttackStopRatio;
        }
        envelope += attackStep;
        if (envelope >= target)
        {
            envelope = target;
            if (target * 4.76837158203125e-07f < attackStep) // 2^-21
                attackStep = mulD (attackStep, kAttackStepShrink);
            attackPlan = -1.0f;
        }
        attackState = 0;
        attacking = true;
    }
    else if (old < target)
    {
        if (old > lowLevel)
            envelope = (envelope - target) * fastRelease + target;
        else if (creepLimit > envelope)
            envelope = mulD (envelope, kCreep);
    }
    else
    {
        const int next = (p + 1 >= lookahead) ? 0 : p + 1;
        if (old < envelope && (attackStopLevel > envelope || old > levelHistory[next]))
            envelope = (envelope - old) * fastRelease + old;
    }

    // Never below the level of the sample leaving the look-ahead: no output exceeds the ceiling.
    if (old > envelope)
    {
        envelope = old;
        attackState = 0;
        attacking = true;
        peakTarget = std::max (peakTarget, old);
        creepLimit = std::max (creepLimit, old);
    }
}

void Maximizer::retune (float x) noexcept
{
    kneeLevel = mulD (x, kKneeRatio);
    gateLevel = x <= thresholdLevel ? gateBase : x * kRaisedGateRatio;
    thresholdPending = false;
}

void Maximizer::cycleUpdate() noexcept
{
    if (loud || shortPeak > gateLevel || slowTarget > averageEnvelope)
        averageEnvelope = (averageEnvelope - slowTarget) * kAverageCoefficient + slowTarget;

    if (attackState >= 1 && attackState <= kAttackCycles)
        ++attackState;

    if (shortPeak <= lowLevel)
    {
        if (lowCount == 0)
            lowLevel = -1.0f;
        else
            --lowCount;
    }
    else if (lowCount < kLowCycles && lowLevel > 0.0f)
    {
        ++lowCount;
    }

    if (shortPeak <= gateLevel)
    {
        if (gateCount != 0)
            --gateCount;
    }
    else
    {
        gateCount = kGateCycles;
    }

    if (shortPeak > slowEnvelope)
        holdCount = (uint16_t) (lookahead * kHoldCycles);

    if (longPeak > peakReference)
        peakReference = longPeak;

    if (holdCount == 0)
        loud = true;
    else if (gateCount < kGateCycles)
        loud = (gateCount == 0);
    else
        loud = slowEnvelope > peakReference * kLoudRatio;

    if (++cycleCount > cycleLimit || shortPeak > cyclePeak)
    {
        cycleCount = 1;
        cyclePeak = shortPeak;
        blockPeakFraction = mulD (shortPeak, kBlockPeakRatio);
        if (envelope <= peakTarget && slowEnvelope < slowPeak * 0.0625f)
            slowPeak = shortPeak;
        if (holdCount == 0 && ! loud && shortPeak < slowEnvelope)
            loud = true;
    }

    adaptThreshold();

    if (thresholdPending && shortPeak > envelope)
        retune (adaptiveThreshold);

    if (cyclePeak >= slowPeak)
        slowPeak = cyclePeak;
    else
        slowPeak *= kSlowPeakDecay;

    if (slowTarget > kneeLevel)
    {
        // The hold level follows the slow target, lower the further the slow envelope is below its peak:
        // 2^-1/2, 2^-1/4, 2^-1/8 or 2^-1/32; it falls by at most 2^-1/16 per cycle, and never below the knee.
        const float s = slowEnvelope, q = slowPeak;
        double r;
        if (s <= q * 0.8685f)
            r = 0.7071067811865476;
        else if (s <= q * 0.919945f)
            r = 0.8408964152537145;
        else if (s <= q * 0.9530625f)
            r = 0.9170040432046712;
        else
            r = 0.9785720620877001;
        const float previous = holdLevel;
        holdLevel = mulD (slowTarget, r);
        if (holdLevel < kneeLevel)
            holdLevel = std::max (mulD (previous, 0.9576032806985737), kneeLevel);
    }

    if (cycleCount > 1 && slowEnvelope > 8192.0f && cyclePeak < slowEnvelope * 0.00006103515625f) // 2^-14
    {
        slowEnvelope = averageEnvelope = slowEnvelope * 0.75f;
        adaptiveThreshold = blockPeakFraction > thresholdLevel ? blockPeakFraction : thresholdLevel * 1.0625f;
        retune (adaptiveThreshold);
        lowLevel = 0.0f;
    }
}

void Maximizer::adaptThreshold() noexcept
{
    const float t = thresholdLevel;
    if (blockPeakFraction <= adaptiveThreshold)
    {
        if (! (adaptiveThreshold > envelopeHistory[0] && adaptiveThreshold > cyclePeak && adaptiveThreshold > t))
            return;

        if (shortPeak > gateLevel || loud)
        {
            const double towards = slowTarget <= thresholdTarget ? (double) thresholdTarget : (double) slowTarget;
            adaptiveThreshold = (float) (((double) adaptiveThreshold - towards) * kThresholdApproach + towards);
        }

        if (adaptiveThreshold <= t)
        {
            adaptiveThreshold = t;
            retune (t);
        }
        else if (thresholdHold == 0)
        {
            retune (adaptiveThreshold);
            if (shortPeak < lowLevel)
                lowLevel = -1.0f;
        }
        else
        {
            thresholdPending = true;
            --thresholdHold;
        }
    }
    else if (slowEnvelope > blockPeakFraction)
    {
        if (averageEnvelope <= slowEnvelope * 0.36f)
        {
            blockPeakFraction = adaptiveThreshold;
        }
        else
        {
            adaptiveThreshold = blockPeakFraction;
            retune (adaptiveThreshold);
            thresholdHold = kThresholdHoldCycles;
        }
    }
}

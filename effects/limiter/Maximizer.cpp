#include "Maximizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kLevelScale = 31.999996f;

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
    float t = (float) (std::exp ((double) tenths * -0.01151292546497023) * 31.999996185302734);
    t = (t + 64.0f) - 64.0f; // the threshold grid is that of values near 64

    thresholdLevel = adaptiveThreshold = t;
    gateLevel = gateBase = t * 0.0401001f;
    thresholdTarget = mulD (t, 0.984375);
    const float k = mulD (t, 0.4556253375000625);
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
    if (! (rate >= 2000.0))
        rate = (rate < 10.0 || std::isnan (rate)) ? 44100.0 : 2000.0;
    else if (rate > 384000.0)
        rate = 384000.0;
    if (rate == sampleRate)
        return;

    sampleRate = rate;
    const int r = (int) std::lround (rate);
    lookahead = (uint16_t) (r / 800);
    shortWindow = r / 492;
    longWindow = (uint16_t) (6 * shortWindow);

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
    thresholdTarget = mulD (t, 0.984375);
    kneeLevel = holdLevel = mulD (t, 0.4556253375000625);
    gateLevel = gateBase;
    peakReference = attackStopLevel = creepLimit = envelope = 32.0f;
    slowPeak = cyclePeak = 1.0f;
    attackStep = 0.0000152587890625f;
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
    // 1. Level; unusable input (NaN, infinite, absurdly large) enters the delay as silence.
    const float a = std::max (std::fabs (xL), std::fabs (xR));
    float level, storeL, storeR;
    if (std::isnan (xL) || std::isnan (xR) || a > 9.9999999e36f)
    {
        level = thresholdLevel;
        envelope = 32.0f;
        storeL = storeR = 0.0f;
    }
    else
    {
        level = a * kLevelScale;
        storeL = xL;
        storeR = xR;
    }

    // 2. The sample leaving the delay line.
    const int p = position;
    const float old = levelHistory[p];
    const float dL = delayLeft[p];
    const float dR = delayRight[p];

    holdStage (level, old, p);

    // 4. Short window.
    if (++shortCount > shortWindow || level > shortPeak)
    {
        shortPeak = level;
        shortCount = 1;
        slowTarget = std::max (level, holdLevel);
        if (slowTarget < longPeak && longPeak <= slowEnvelope)
            slowTarget = longPeak;
    }

    // 5. Long window.
    if (++longCount > longWindow || level >= longPeak)
    {
        longCount = shortCount;
        longPeak = shortPeak;
    }

    envelopeStage (old, p);

    // 8.
    lastLevel = level;
    levelHistory[p] = level;

    // 9. Slow envelope.
    if (slowTarget > slowEnvelope)
        slowEnvelope = (slowEnvelope - slowTarget) * slowAttack + slowTarget;
    else if (loud || level > gateLevel)
        slowEnvelope = (slowEnvelope - slowTarget) * slowRelease + slowTarget;
    else
    {
        slowEnvelope = mulD (slowEnvelope, 1.0000001);
        if (holdCount != 0)
            --holdCount;
    }

    // 10.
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

    // 11. Output.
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
            const bool leavingLoud = old > envelope * 0.015625f;
            if (leavingLoud || attackState > 39)
            {
                if (leavingLoud)
                    attackState = 0;
                if (attacking && envelope > releaseFloor)
                    attacking = false;
                if (adaptiveThreshold > envelopeHistory[p])
                {
                    compareSource = Source::envelope;
                    releaseFloor = mulD (adaptiveThreshold, 1.0009765625);
                }
                else
                {
                    compareSource = Source::holdCandidate;
                    releaseFloor = holdCandidate = mulD (envelopeHistory[p], 1.0009765625);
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
            releaseFloor = std::min (mulD (old, 1.0000001676380634), envelope);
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
    // 6. Envelope towards the planned peak.
    const float target = peakTarget;
    if (target > envelope)
    {
        if (attackPlan != target)
        {
            float plan = (target - envelope) * attackCoefficient;
            peakReference = target >= 1e38f ? 1.4142135e38f : target * 1.4142135f;
            plan = (plan + peakReference) - peakReference; // quantises the step to the peak's grid
            if (attackStep >= envelope)
                attackStep = target * 2.384185791015625e-07f; // 2^-22
            if (plan > attackStep)
                attackStep = plan;
            creepLimit = peakReference = attackPlan = target;
            lowLevel = target * 0.01023293f;
            attackStopLevel = target * 0.9946f;
        }
        envelope += attackStep;
        if (envelope >= target)
        {
            envelope = target;
            if (target * 4.76837158203125e-07f < attackStep) // 2^-21
                attackStep = mulD (attackStep, 0.7483314773547883);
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
            envelope = mulD (envelope, 1.0000001);
    }
    else
    {
        const int next = (p + 1 >= lookahead) ? 0 : p + 1;
        if (old < envelope && (attackStopLevel > envelope || old > levelHistory[next]))
            envelope = (envelope - old) * fastRelease + old;
    }

    // 7. Never below the level of the sample leaving the delay.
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
    kneeLevel = mulD (x, 0.4556253375000625);
    gateLevel = x <= thresholdLevel ? gateBase : x * 0.0404001f;
    thresholdPending = false;
}

void Maximizer::cycleUpdate() noexcept
{
    if (loud || shortPeak > gateLevel || slowTarget > averageEnvelope)
        averageEnvelope = (averageEnvelope - slowTarget) * 0.9959786f + slowTarget;

    if (attackState >= 1 && attackState <= 39)
        ++attackState;

    if (shortPeak <= lowLevel)
    {
        if (lowCount == 0)
            lowLevel = -1.0f;
        else
            --lowCount;
    }
    else if (lowCount < 118 && lowLevel > 0.0f)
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
        gateCount = 79;
    }

    if (shortPeak > slowEnvelope)
        holdCount = (uint16_t) (lookahead * 120);

    if (longPeak > peakReference)
        peakReference = longPeak;

    if (holdCount == 0)
        loud = true;
    else if (gateCount < 79)
        loud = (gateCount == 0);
    else
        loud = slowEnvelope > peakReference * 0.8911004f;

    if (++cycleCount > cycleLimit || shortPeak > cyclePeak)
    {
        cycleCount = 1;
        cyclePeak = shortPeak;
        blockPeakFraction = mulD (shortPeak, 0.35999995097517967);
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
        slowPeak *= 0.99956685f;

    if (slowTarget > kneeLevel)
    {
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
            adaptiveThreshold = (float) (((double) adaptiveThreshold - towards) * 0.9967 + towards);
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
            thresholdHold = 399;
        }
    }
}

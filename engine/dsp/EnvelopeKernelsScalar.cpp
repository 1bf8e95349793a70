#include "EnvelopeBank.h"

// The plain reference of the per-sample advance, lane by lane. min and max are written as the vector
// instructions compute them (first operand on a tie), so the SSE2 kernel can match it bit for bit; energy
// adds in groups of 4 lanes, as the SSE2 kernel does.
void EnvelopeKernels::advanceScalar (EnvelopeBank& bank, int laneCount) noexcept
{
    const bool looped = bank.isLooped();
    const float clipGain = 1.0f + 10.0f * *bank.cpValue;
    const float curve = *bank.cValue;
    const float linear = 1.0f - curve;

    for (int i = 0; i < laneCount; ++i)
    {
        float stage = bank.stage[i];
        float level = bank.level[i] + (stage == 0.0f ? bank.attackRate[i] : bank.fallRate[i]);
        const float sustain = bank.sustain[i];

        if (! looped)
        {
            if (level > 1.0f)
                stage += 1.0f;
        }
        else if (level >= 1.0f)
        {
            stage = 1.0f;
            level = 1.0f;
        }
        else if (sustain >= level)
        {
            stage = 0.0f;
            level = sustain;
        }

        const float floor = stage == 1.0f ? sustain : 0.0f;
        level = level > floor ? level : floor;
        level = level < 1.0f ? level : 1.0f;
        bank.stage[i] = stage;
        bank.level[i] = level;

        float e = level * clipGain;
        e = e < 1.0f ? e : 1.0f;
        if (looped)
        {
            e = e * bank.loopGain[i];
            const float gain = bank.loopGain[i] + bank.loopRate[i];
            bank.loopGain[i] = gain > 0.0f ? gain : 0.0f;
        }
        bank.energy[i % 4] += e;

        const float e2 = e * e;
        bank.output[i] = bank.velocityGain[i] * (linear * e + curve * (e2 * e2));
    }
}

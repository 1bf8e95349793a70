#include "engine/dsp/EnvelopeBank.h"
#include "engine/dsp/LaneRandom.h"
#include "EnvelopeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    struct Lane0Bank
    {
        explicit Lane0Bank (const EnvelopeValues& v) : values (v)
        {
            values.bindTo (*bank);
            bank->setVoiceMode (1.0f);
        }
        void start (int velocity = 127)   { bank->startNote (0, VoiceEvent::makeNoteOn (1, 60, velocity)); }
        void step()                       { bank->advance (DspCpu::Width::scalar); }
        void steps (int n)                { for (int i = 0; i < n; ++i) step(); }
        /** Samples until the condition holds (the sample that made it true counts), or -1. */
        template <typename Condition>
        int samplesUntil (Condition condition, int limit = 2000000)
        {
            for (int n = 1; n <= limit; ++n)
            {
                step();
                if (condition())
                    return n;
            }
            return -1;
        }

        EnvelopeValues values;
        std::unique_ptr<EnvelopeBank> bank = std::make_unique<EnvelopeBank>();
    };
}

TEST (EnvelopeBank, StageTimesFollowTwelveTimesTheSquaredKnob)
{
    // The rate is exact; adding it up in float rounds every step the same way, which ends a long stage up
    // to 0.2 % early (132166 samples for the 132300 of a 3 s attack).
    struct Case { const char* what; float rate, time; double samples; };
    const Case cases[] = {
        { "attack 0.5 at 44.1 kHz", 44100.0f, 0.5f, 0.25 * 44100 * 12 },
        { "attack 0.25 at 48 kHz", 48000.0f, 0.25f, 0.0625 * 48000 * 12 },
        { "attack 0.1 at 96 kHz", 96000.0f, 0.1f, 0.01 * 96000 * 12 },
    };
    for (const auto& c : cases)
    {
        EnvelopeValues v;
        v.sampleRate = c.rate;
        v.attack = c.time;
        v.decay = c.time;
        v.sustain = 0.0f;
        v.release = c.time;
        Lane0Bank attackLane (v);
        attackLane.start();
        auto& b = *attackLane.bank;
        EXPECT_FLOAT_EQ (b.attackRate[0], (float) (1.0 / c.samples)) << c.what;
        EXPECT_FLOAT_EQ (b.fallRate[0], (float) (-1.0 / c.samples)) << c.what;
        const int attack = attackLane.samplesUntil ([&] { return b.stage[0] == 1.0f; });
        EXPECT_NEAR (attack, c.samples, c.samples * 2.0e-3) << c.what;

        // Decay to a sustain of 0 takes the same time from the top.
        const int decay = attackLane.samplesUntil ([&] { return b.level[0] == 0.0f; });
        EXPECT_NEAR (decay, c.samples, c.samples * 2.0e-3) << c.what;

        // Release from a full sustain, the same again.
        v.sustain = 1.0f;
        Lane0Bank releaseLane (v);
        releaseLane.start();
        releaseLane.samplesUntil ([&] { return releaseLane.bank->stage[0] == 1.0f; });
        releaseLane.bank->release (0);
        const int release = releaseLane.samplesUntil ([&] { return releaseLane.bank->level[0] == 0.0f; });
        EXPECT_NEAR (release, c.samples, c.samples * 2.0e-3) << c.what;
        EXPECT_TRUE (releaseLane.bank->isLaneFree (0));
    }
}

TEST (EnvelopeBank, ZeroTimesJumpAndHoldTheSustain)
{
    EnvelopeValues v;
    v.sustain = 0.5f;
    Lane0Bank lane (v);
    lane.start();
    auto& b = *lane.bank;

    // 1e-8 + 1 rounds to 1, so the attack ends on the next sample, still at the top.
    const float expected[] = { 1.0f, 1.0f, 0.5f, 0.5f, 0.5f };
    for (float level : expected)
    {
        lane.step();
        EXPECT_EQ (b.level[0], level);
        EXPECT_EQ (b.output[0], level);
    }
    b.release (0);
    lane.step();
    EXPECT_EQ (b.level[0], 0.0f);
    EXPECT_TRUE (b.idle);
    EXPECT_TRUE (b.isLaneFree (0));
}

TEST (EnvelopeBank, ClipAndCurveShapeTheSustainLevel)
{
    struct Case { float sustain, cp, c, output; };
    const Case cases[] = {
        { 0.3f, 0.0f, 0.0f, 0.3f },                 // linear
        { 0.3f, 0.1f, 0.0f, 0.6f },                 // "Cp" 0.1 doubles before the clip
        { 0.6f, 0.1f, 0.0f, 1.0f },                 // ... and clips at 1
        { 0.2f, 1.0f, 0.0f, 1.0f },                 // eleven times, clipped
        { 0.5f, 0.0f, 1.0f, 0.0625f },              // "C" 1: the fourth power
        { 0.5f, 0.0f, 0.5f, 0.5f * 0.5f + 0.5f * 0.0625f },
        { 0.25f, 0.1f, 1.0f, 0.0625f },             // clip first, then the curve
    };
    for (const auto& c : cases)
    {
        EnvelopeValues v;
        v.sustain = c.sustain;
        v.cp = c.cp;
        v.c = c.c;
        Lane0Bank lane (v);
        lane.start();
        lane.steps (4);
        EXPECT_NEAR (lane.bank->output[0], c.output, 1.0e-6f) << c.sustain << " " << c.cp << " " << c.c;
        // Energy is the shaped level before the curve.
        const float e = std::fmin (c.sustain * (1.0f + 10.0f * c.cp), 1.0f);
        EXPECT_NEAR (lane.bank->energy[0], e, 1.0e-6f);
    }
}

TEST (EnvelopeBank, VelocitySensitivityScalesTheOutput)
{
    struct Case { float sensitivity; int velocity; float gain; };
    const Case cases[] = {
        { 0.0f, 0, 1.0f }, { 0.0f, 64, 1.0f }, { 0.0f, 127, 1.0f },
        { 1.0f, 64, 64.0f / 127.0f }, { 1.0f, 127, 1.0f }, { 1.0f, 1, 1.0f / 127.0f },
        { 0.5f, 0, 0.5f }, { 0.5f, 127, 1.0f }, { 0.25f, 64, 0.25f * 64.0f / 127.0f + 0.75f },
    };
    for (const auto& c : cases)
    {
        EnvelopeValues v;
        v.velocity = c.sensitivity;
        Lane0Bank lane (v);
        lane.start (c.velocity);
        EXPECT_NEAR (lane.bank->velocityGain[0], c.gain, 1.0e-6f) << c.sensitivity << " " << c.velocity;
        lane.step();
        EXPECT_NEAR (lane.bank->output[0], c.gain, 1.0e-6f);
    }
}

TEST (EnvelopeBank, ReleaseDuringTheAttackFallsFromTheCurrentLevel)
{
    EnvelopeValues v;
    v.attack = 0.5f;
    v.release = 0.1f;
    Lane0Bank lane (v);
    lane.start();
    lane.steps (20000);
    auto& b = *lane.bank;
    const float reached = b.level[0];
    ASSERT_NEAR (reached, 20000.0 / 132300.0, 1.0e-4);

    b.release (0);
    lane.step();
    EXPECT_EQ (b.stage[0], 1.0f);
    EXPECT_NEAR (b.level[0], reached - 1.0 / 5292.0, 1.0e-6);
    const int rest = lane.samplesUntil ([&] { return b.level[0] == 0.0f; });
    EXPECT_NEAR (rest + 1, reached * 5292.0, 2.0);
}

TEST (EnvelopeBank, FastReleaseFadesInFourMilliseconds)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (float mode : { 0.0f, 1.0f })
        {
            EnvelopeValues v;
            v.sampleRate = rate;
            v.mode = mode;
            v.release = 1.0f;
            Lane0Bank lane (v);
            lane.start();
            lane.step();
            lane.step();
            lane.bank->fastRelease (0);
            EXPECT_TRUE (lane.bank->releasing[0]);
            // Normal fades the level, Looped its loop gain; either way the lane is free after 4 ms.
            const int n = lane.samplesUntil ([&] { return lane.bank->isLaneFree (0); });
            EXPECT_NEAR (n, rate * 0.004, 1.5) << rate << " mode " << mode;
        }
    }
}

TEST (EnvelopeBank, LoopedLevelSwingsBetweenSustainAndTop)
{
    EnvelopeValues v;
    v.mode = 1.0f;
    v.sustain = 0.2f;
    v.attack = 0.1f;
    v.decay = 0.1f;
    Lane0Bank lane (v);
    lane.start();
    auto& b = *lane.bank;
    lane.step();
    EXPECT_EQ (b.level[0], 0.2f);   // the first rise starts from the sustain level
    EXPECT_EQ (b.stage[0], 0.0f);

    // Rise and fall of 0.8 at 1 / 5292 per sample each: a period of 8467.2 samples.
    std::vector<int> peaks;
    float low = 1.0f, high = 0.0f;
    float previousStage = b.stage[0];
    for (int n = 1; n <= 50000; ++n)
    {
        lane.step();
        low = std::fmin (low, b.level[0]);
        high = std::fmax (high, b.level[0]);
        if (previousStage == 0.0f && b.stage[0] == 1.0f)
            peaks.push_back (n);
        previousStage = b.stage[0];
        ASSERT_EQ (b.loopGain[0], 1.0f);
    }
    EXPECT_EQ (low, 0.2f);
    EXPECT_EQ (high, 1.0f);
    ASSERT_GE (peaks.size(), 5u);
    for (size_t i = 1; i < peaks.size(); ++i)
        EXPECT_NEAR (peaks[i] - peaks[i - 1], 8467.2, 2.0);

    // ".R" 0: one more sample at full loop gain, silent from the second.
    const float before = b.output[0];
    b.release (0);
    lane.step();
    EXPECT_NEAR (b.output[0], before, 1.0f / 5000.0f);
    EXPECT_GT (b.output[0], 0.0f);
    EXPECT_FALSE (b.idle);
    lane.step();
    EXPECT_EQ (b.output[0], 0.0f);
    EXPECT_TRUE (b.idle);
    EXPECT_TRUE (b.isLaneFree (0));
}

TEST (EnvelopeBank, FastReleaseOfAFadingLoopGoesOnFromItsGain)
{
    EnvelopeValues v;
    v.mode = 1.0f;
    v.release = 0.5f;
    Lane0Bank lane (v);
    lane.start();
    auto& b = *lane.bank;
    b.release (0);
    lane.steps (66150);   // half of the 3 s release
    const float gain = b.loopGain[0];
    ASSERT_NEAR (gain, 0.5f, 1.0e-3f);

    b.fastRelease (0);
    lane.step();
    EXPECT_LT (b.loopGain[0], gain);
    const int n = lane.samplesUntil ([&] { return b.isLaneFree (0); });
    EXPECT_NEAR (n + 1, gain * 176.4, 1.5);
}

TEST (EnvelopeBank, ModeBelowOneIsNormalEverywhere)
{
    // ".Mode" has three whole steps; 0 and 0.5 are "Normal", 1.0 "Looped".
    struct Case { float mode; bool looped; };
    for (auto c : { Case { 0.0f, false }, Case { 0.5f, false }, Case { 1.0f, true } })
    {
        EnvelopeValues v;
        v.mode = c.mode;
        v.sustain = 0.7f;
        v.release = 0.1f;
        Lane0Bank lane (v);
        auto& b = *lane.bank;
        EXPECT_EQ (b.isLooped(), c.looped) << c.mode;
        EXPECT_TRUE (b.isLaneFree (0));

        lane.start();
        EXPECT_FALSE (b.isLaneFree (0));
        EXPECT_EQ (b.loopGain[0], c.looped ? 1.0f : 0.0f);
        lane.steps (10);
        // Normal holds the sustain; Looped with zero times swings between it and the top.
        EXPECT_GE (b.output[0], 0.7f - 1.0e-6f) << "a held note sounds, mode " << c.mode;
        EXPECT_EQ (b.level[0], 0.7f);

        b.release (0);
        EXPECT_EQ (b.sustain[0], c.looped ? 0.7f : 0.0f);
        lane.samplesUntil ([&] { return b.isLaneFree (0); });
        EXPECT_TRUE (b.isLaneFree (0));
        lane.step();
        EXPECT_TRUE (b.idle) << c.mode;
    }
}

TEST (EnvelopeBank, ChangingModeOrUnisonSilencesTheBank)
{
    EnvelopeValues v;
    v.sustain = 0.8f;
    Lane0Bank lane (v);
    auto& b = *lane.bank;

    const auto sound = [&] {
        lane.values.bindTo (b);
        b.noteOn (VoiceEvent::makeNoteOn (1, 60, 100), -1);
        lane.step();
        EXPECT_FALSE (b.idle);
        EXPECT_EQ (b.heldNotes.size(), 1);
    };
    const auto expectSilent = [&] (const char* what) {
        EXPECT_TRUE (b.isLaneFree (0)) << what;
        EXPECT_TRUE (b.heldNotes.isEmpty()) << what;
        EXPECT_TRUE (b.pendingEvents.isEmpty()) << what;
        lane.step();
        EXPECT_TRUE (b.idle) << what;
    };

    sound();
    lane.values.mode = 1.0f;
    lane.values.bindTo (b);
    expectSilent ("mode");

    sound();
    lane.values.unison = 0.3f;
    lane.values.bindTo (b);
    expectSilent ("unison");

    sound();
    lane.values.bindTo (b);   // the same values again change nothing
    EXPECT_FALSE (b.isLaneFree (0));
    b.setVoiceMode (0.2f);
    expectSilent ("voice mode");
}

TEST (EnvelopeBank, WholeStepsOfTheModesDecodeToThemselves)
{
    // "M.Mode" has six choices: step k is k / 5.
    const int counts[] = { 1, 4, 8, 16, 24, 32 };
    for (int k = 0; k < 6; ++k)
    {
        for (float x : { (float) k / 5.0f, (float) ((double) k / 5.0), k * (1.0f / 5.0f) })
        {
            auto bank = std::make_unique<EnvelopeBank>();
            bank->setVoiceMode (x);
            EXPECT_EQ (bank->voiceCount, counts[k]) << "step " << k << " value " << x;
        }
    }
    // Values past the last step keep 32 voices; below the first, one.
    for (auto c : { std::pair<float, int> { 1.5f, 32 }, { -0.2f, 1 }, { 0.39f, 4 } })
    {
        auto bank = std::make_unique<EnvelopeBank>();
        bank->setVoiceMode (c.first);
        EXPECT_EQ (bank->voiceCount, c.second) << c.first;
    }

    // The envelope ".Mode" range is 0 to 2: the steps 0, 1 and 2 are 0, 0.5 and 1.0.
    for (int k = 0; k < 3; ++k)
    {
        auto bank = std::make_unique<EnvelopeBank>();
        EnvelopeValues v;
        v.mode = (float) k / 2.0f;
        v.bindTo (*bank);
        EXPECT_EQ (bank->isLooped(), k == 2) << "step " << k;
    }
}

namespace
{
    /** A bank in a random but reachable state: stages 0 or 1, levels and gains in range, rates that turn
        stages over within a few hundred samples, some levels sitting exactly on the thresholds. */
    void randomiseLanes (EnvelopeBank& b, LaneRandom& random, int voices)
    {
        for (int i = 0; i < voices; ++i)
        {
            b.stage[i] = random.nextFloat() < 0.5f ? 0.0f : 1.0f;
            b.level[i] = random.nextFloat();
            b.sustain[i] = random.nextFloat() < 0.1f ? 0.0f : random.nextFloat();
            const float pick = random.nextFloat();
            if (pick < 0.1f)
                b.level[i] = 1.0f;
            else if (pick < 0.2f)
                b.level[i] = b.sustain[i];
            b.attackRate[i] = random.nextFloat() < 0.1f ? 1.0f : 0.0005f + 0.02f * random.nextFloat();
            if (pick > 0.9f)
            {
                // Just started with no attack time: the first sample lands exactly on 1.
                b.stage[i] = 0.0f;
                b.level[i] = 1.0e-8f;
                b.attackRate[i] = 1.0f;
            }
            b.fallRate[i] = random.nextFloat() < 0.1f ? -1.0f : -(0.0005f + 0.02f * random.nextFloat());
            b.velocityGain[i] = random.nextFloat();
            b.loopGain[i] = random.nextFloat() < 0.2f ? 1.0f : random.nextFloat();
            b.loopRate[i] = random.nextFloat() < 0.5f ? 0.0f : -0.001f * random.nextFloat();
            b.releasing[i] = b.loopRate[i] != 0.0f;
        }
    }

    float energySum (const EnvelopeBank& b)
    {
        float sum = 0.0f;
        for (float e : b.energy)
            sum += e;
        return sum;
    }

    int voiceModeSteps (int voices)
    {
        const int counts[] = { 1, 4, 8, 16, 24, 32 };
        int k = 0;
        while (counts[k] != voices)
            ++k;
        return k;
    }

    /** Runs one width beside the reference from the same random states, over every voice count and both
        modes, and compares them after every sample. */
    void compareWithReference (DspCpu::Width width)
    {
        const bool exact = width == DspCpu::Width::sse2;
        const char* name = exact ? "sse2" : "avx";
        std::uint64_t seed = 1;
        for (int voices : { 1, 4, 8, 16, 24, 32 })
        {
            for (float mode : { 0.0f, 1.0f })
            {
                EnvelopeValues v;
                v.mode = mode;
                LaneRandom random (seed++);
                v.cp = random.nextFloat() < 0.3f ? 0.0f : 0.2f * random.nextFloat();
                v.c = random.nextFloat();

                auto oracle = std::make_unique<EnvelopeBank>();
                v.bindTo (*oracle);
                oracle->setVoiceMode ((float) voiceModeSteps (voices) / 5.0f);
                ASSERT_EQ (oracle->voiceCount, voices);
                auto vector = std::make_unique<EnvelopeBank>();

                for (int n = 0; n < 6000; ++n)
                {
                    if (n % 1000 == 0)
                    {
                        // Fresh states, so settled lanes start moving again.
                        randomiseLanes (*oracle, random, voices);
                        *vector = *oracle;
                    }
                    oracle->advance (DspCpu::Width::scalar);
                    vector->advance (width);
                    for (int i = 0; i < voices; ++i)
                    {
                        const auto where = [&] { return std::string (name) + " voices " + std::to_string (voices) + " mode "
                                                        + std::to_string (mode) + " lane " + std::to_string (i) + " sample " + std::to_string (n); };
                        ASSERT_EQ (vector->level[i], oracle->level[i]) << where();
                        ASSERT_EQ (vector->stage[i], oracle->stage[i]) << where();
                        ASSERT_EQ (vector->loopGain[i], oracle->loopGain[i]) << where();
                        if (exact)
                            ASSERT_EQ (vector->output[i], oracle->output[i]) << where();
                        else
                            ASSERT_NEAR (vector->output[i], oracle->output[i], 1.0e-6f) << where();
                    }
                    if (exact)
                        ASSERT_EQ (0, std::memcmp (vector->energy, oracle->energy, sizeof (oracle->energy))) << voices << " sample " << n;
                    else
                        ASSERT_NEAR (energySum (*vector), energySum (*oracle), 1.0e-5f) << voices << " sample " << n;
                    ASSERT_EQ (vector->idle, oracle->idle) << name << " sample " << n;
                }
            }
        }
    }
}

TEST (EnvelopeBank, Sse2KernelEqualsTheReference)
{
    // SSE2 runs the reference's operations in its order: every value equal.
    compareWithReference (DspCpu::Width::sse2);
}

TEST (EnvelopeBank, AvxKernelFollowsTheReference)
{
    // AVX computes the state the same way and fuses one multiply-add of the curve: output within 1e-6,
    // energy (grouped by 8 lanes instead of 4) within 1e-5.
    if (DspCpu::detectLevel() < DspCpu::avx)
        GTEST_SKIP() << "AVX with FMA is missing on this machine";
    compareWithReference (DspCpu::Width::avx);
}

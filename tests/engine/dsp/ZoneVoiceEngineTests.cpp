/*
 * A voice engine is driven directly through its update call, and its stored settings and renderers
 * are inspected afterwards. Update takes the sample rate, voice count, addresses of the control
 * values and the quality, and derives the oversampling and glide coefficient from them. The tests
 * check which results change, which keep their last value when an input cannot be used or glide is
 * off, and when the renderers' running state is cleared.
 */
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace RendererTest;

TEST (ZoneVoiceEngine, QualityDecodesToSubSamples)
{
    struct Case { float quality; int current, expected; };
    // The quality times 3 is cut down to a whole step: 0.3 gives 0.9 and step 0, 0.34 gives 1.02
    // and step 1, 1.3 gives 3.9 and step 3. 1.4 gives 4.2, beyond the last step, so the current
    // value is returned, as for negative, huge and NaN input.
    const Case cases[] = {
        { 0.0f, 64, 8 }, { 0.5f, 8, 16 }, { 1.0f, 8, 64 }, { 0.3f, 64, 8 }, { 0.34f, 8, 16 }, { 0.9f, 8, 32 },
        { 1.3f, 16, 64 }, { 1.4f, 32, 32 }, { 1.0e30f, 8, 8 }, { -0.5f, 32, 32 }, { std::nanf (""), 16, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZoneVoiceEngine::oversamplingFor (c.quality, c.current), c.expected) << c.quality;

    // Every whole step of the four choices, stored as the float k / 3.
    const int steps[] = { 8, 16, 32, 64 };
    // A third is not exact in a float, and rounding must not drop a choice to the step below. The
    // current value 0 is no valid result, so a rejected step would show.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (ZoneVoiceEngine::oversamplingFor ((float) (k / 3.0), 0), steps[k]) << "choice " << k;

    ZoneVoiceEngine engine;
    EXPECT_EQ (engine.oversampling, 8);
    const float none = 0.0f;
    engine.update (44100.0f, 32, &none, &none, &none, &none, 0.5f);
    EXPECT_EQ (engine.oversampling, 16);
    // 16 differs from the initial 8, so this tells keeping the last value apart from falling back
    // to the default.
    engine.update (44100.0f, 32, &none, &none, &none, &none, 7.0f);
    EXPECT_EQ (engine.oversampling, 16) << "an undecodable value keeps the last one";
}

TEST (ZoneVoiceEngine, UpdateResetsTheRenderersOnlyWhenRateOrVoiceCountChange)
{
    struct Case { float rate; int voices; bool resets; };
    const Case cases[] = {
        { 44100.0f, 32, false },   // what a new engine has
        { 48000.0f, 32, true },
        { 44100.0f, 8, true },
        { 96000.0f, 1, true },
    };
    for (const auto& c : cases)
    {
        ZoneVoiceEngine engine;
        auto* a = engine.addRenderer();
        auto* b = engine.addRenderer();
        // Marks in lane 3 that differ from the resting values make a reset visible, in both
        // renderers.
        for (auto* r : { a, b })
        {
            r->phase[3] = 17.0f;
            r->note[3] = 90;
            r->decimationState[1][2][0][3] = 0.5f;
        }
        const float fine = 0.6f, bend = 0.25f, glide = 0.0f, wheel = 0.1f;
        engine.update (c.rate, c.voices, &fine, &bend, &glide, &wheel, 0.0f);

        EXPECT_EQ (engine.sampleRate, c.rate);
        EXPECT_EQ (engine.voiceCount, c.voices);
        // The addresses are kept, not copies of the values, so the controls must outlive their use
        // by the engine.
        EXPECT_EQ (engine.fineValue, &fine);
        EXPECT_EQ (engine.bendRange, &bend);
        EXPECT_EQ (engine.glideValue, &glide);
        EXPECT_EQ (engine.bendValue, &wheel);
        for (auto* r : { a, b })
        {
            EXPECT_EQ (r->phase[3], c.resets ? 0.0f : 17.0f) << c.rate << " " << c.voices;
            EXPECT_EQ (r->note[3], c.resets ? 60 : 90);
            EXPECT_EQ (r->decimationState[1][2][0][3], c.resets ? 0.0f : 0.5f);
        }

        // The same values again change nothing.
        a->phase[3] = 5.0f;
        // A reset follows a change against the stored rate and count, not the call itself;
        // otherwise repeated updates would cut off sounding voices.
        engine.update (c.rate, c.voices, &fine, &bend, &glide, &wheel, 0.0f);
        EXPECT_EQ (a->phase[3], 5.0f);
    }
}

TEST (ZoneVoiceEngine, GlideCoefficientFollowsGlideAndRate)
{
    // 2 pi fc / rate with fc = 8000 (0.101 - 0.1 g)^2 Hz.
    struct Case { float glide, rate; double cutoffHz; };
    // For glide 0.5 the cutoff is 8000 * 0.051 * 0.051 = 20.808 Hz, which at 44100 gives a
    // coefficient of about 0.00296.
    const Case cases[] = {
        { 1.0e-4f, 44100.0f, 81.5918 }, { 0.5f, 44100.0f, 20.808 }, { 1.0f, 44100.0f, 0.008 },
        { 0.5f, 96000.0f, 20.808 }, { 0.25f, 48000.0f, 8000.0 * 0.076 * 0.076 },
    };
    for (const auto& c : cases)
    {
        ZoneVoiceEngine engine;
        const float none = 0.0f;
        engine.update (c.rate, 32, &none, &none, &c.glide, &none, 0.0f);
        // The tolerance is relative because the cutoffs run from about 82 Hz down to 0.008 Hz; one
        // fixed tolerance would be too loose for the smallest.
        EXPECT_NEAR (engine.glideCoefficient, 6.28319 * c.cutoffHz / c.rate, 6.28319 * c.cutoffHz / c.rate * 1.0e-4)
            << c.glide << " at " << c.rate;

        // Glide off leaves the coefficient (and the renderers jump to their targets instead).
        const float before = engine.glideCoefficient;
        engine.update (c.rate, 32, &none, &none, &none, &none, 0.0f);
        EXPECT_EQ (engine.glideCoefficient, before);
    }
}

TEST (ZoneVoiceEngine, OwnsRenderersThatStartAtRest)
{
    ZoneVoiceEngine engine;
    EXPECT_FALSE (engine.isActive());
    auto* r = engine.addRenderer();
    EXPECT_TRUE (engine.isActive());
    // The renderer points back at its engine. The engine owns it, so the pointer must not be used
    // after deleteRenderers.
    EXPECT_EQ (r->engine, &engine);
    EXPECT_EQ (r->decimationRate, 0.0f);
    EXPECT_FALSE (r->crossfadeActive);
    EXPECT_EQ (r->pitchCounter, 0);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (r->note[i], 60);
        EXPECT_EQ (r->frequency[i], 100.0f);
        EXPECT_EQ (r->fineA[i], 0.5f);
        EXPECT_EQ (r->phase[i], 0.0f);
        EXPECT_LT (r->leftGain[i], 1.0e-5f);
    }

    // A renderer no note reached yet renders silence at every width.
    r->currentIncrement[0] = 3.0f;
    r->voiceGain[0] = 1.0f;
    r->crossfadeGain[0] = 1.0f;
    for (auto width : allWidths())
    {
        r->render (width, 8);
        // The last of the eight sub-samples is checked.
        EXPECT_EQ (r->subLeft[7][0], 0.0f) << widthName (width);
    }

    engine.addRenderer();
    EXPECT_EQ (engine.renderers.size(), 2u);
    engine.deleteRenderers();
    EXPECT_FALSE (engine.isActive());
}

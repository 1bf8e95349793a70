#include "effects/reverb/dsp/EchoNoteValue.h"
#include "effects/reverb/dsp/EchoReverb.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace reverbtest;

namespace
{
    std::string display (const EchoReverb& echo, int index)
    {
        char text[64] = {};
        if (! echo.getParameterText (index, text, 8))
            return "<plain>";
        return text;
    }

    // Echo and dry signal only: both cores pass their input (times their gain 0.45).
    void silenceTheReverb (EchoReverb& echo)
    {
        echo.getCore (0).setParameter (0.0f, PlateReverb::mix);
        echo.getCore (1).setParameter (0.0f, PlateReverb::mix);
        echo.reset();
    }

    // Index of the first sample after the impulse that carries the echo.
    int echoDelay (EchoReverb& echo, int length)
    {
        Stereo in (length);
        in.left[0] = 1.0f;
        const auto out = render (in, 512, [&] (auto... args) { echo.process (args...); });
        return firstAbove (out.left, 1e-6, 1);
    }
}

TEST (EchoNoteValue, TableAndStretchedRange)
{
    const int expected[21][2] = { { 7, 8 }, { 3, 8 }, { 1, 3 }, { 3, 16 }, { 5, 8 }, { 4, 4 }, { 3, 4 },
                                  { 2, 4 }, { 1, 4 }, { 1, 5 }, { 1, 6 }, { 1, 7 }, { 1, 8 }, { 1, 9 },
                                  { 1, 10 }, { 1, 11 }, { 1, 12 }, { 1, 13 }, { 1, 14 }, { 1, 15 }, { 1, 16 } };
    for (int i = 0; i < 21; ++i)
    {
        const auto note = EchoNoteValue::fromSetting ((i + 0.5f) / 40.0f);
        EXPECT_EQ (note.numerator, expected[i][0]) << i;
        EXPECT_EQ (note.denominator, expected[i][1]) << i;
    }
    EXPECT_EQ (EchoNoteValue::fromSetting (0.51f).denominator, 16);
    EXPECT_EQ (EchoNoteValue::fromSetting (0.75f).denominator, 80);
    EXPECT_EQ (EchoNoteValue::fromSetting (1.0f).denominator, 272);
    EXPECT_EQ (EchoNoteValue::fromSetting (-0.3f).denominator, 8);   // limited, never read before the table
}

TEST (EchoReverb, EchoTimeAndFilterTypeDisplays)
{
    EchoReverb echo;
    struct Case { float value; const char* text; };
    const Case times[] = { { 0.0f, "7/8" }, { 0.2f, "1/4" }, { 0.5f, "1/16" }, { 0.51f, "1/16" }, { 1.0f, "1/272" },
                           { -1.0f, "7/8" }, { 7.0f, "1/272" } };
    for (const auto& c : times)
    {
        echo.setParameter (EchoReverb::echoTime, c.value);
        EXPECT_EQ (display (echo, EchoReverb::echoTime), c.text) << c.value;
    }
    echo.setParameter (EchoReverb::filterType, 1.0f);
    EXPECT_EQ (display (echo, EchoReverb::filterType), "High");
    echo.setParameter (EchoReverb::filterType, 0.0f);
    EXPECT_EQ (display (echo, EchoReverb::filterType), "Low");
    EXPECT_EQ (display (echo, EchoReverb::decay), "<plain>");
}

TEST (EchoReverb, QuarterNoteAt120BpmIs22050SamplesAt44100)
{
    EchoReverb echo;
    echo.setParameter (EchoReverb::echoVolume, 1.0f);
    echo.setParameter (EchoReverb::echoTime, 0.2f);   // 1/4
    silenceTheReverb (echo);
    EXPECT_EQ (echoDelay (echo, 30000), 22050);

    // Half the tempo, twice the delay; tempos that are not finite or not positive change nothing.
    echo.setTempo (60.0f);
    for (float bad : { 0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        echo.setTempo (bad);
    EXPECT_EQ (echo.getTempo(), 60.0f);
    echo.reset();
    EXPECT_EQ (echoDelay (echo, 50000), 44100);
}

// The resize after a sample-rate change set the echo lines to a delay of 1 and the unchanged echo time was
// then not applied again.
TEST (EchoReverb, SampleRateChangeKeepsTheEchoTime)
{
    EchoReverb echo;
    echo.setParameter (EchoReverb::echoVolume, 1.0f);
    echo.setParameter (EchoReverb::echoTime, 0.2f);
    echo.setSampleRate (48000.0f);
    EXPECT_EQ (echo.getEchoLength(), 144000);
    silenceTheReverb (echo);
    EXPECT_EQ (echoDelay (echo, 30000), 24000);
}

TEST (EchoReverb, LowEchoVolumeBypassesTheEcho)
{
    EchoReverb echo;
    echo.setParameter (EchoReverb::echoVolume, 0.03f);   // level 0.0009
    echo.setParameter (EchoReverb::echoTime, 0.5f);       // 1/16: 5512 samples
    silenceTheReverb (echo);
    EXPECT_EQ (echoDelay (echo, 8000), -1);
    echo.setParameter (EchoReverb::echoVolume, 0.04f);
    EXPECT_EQ (echoDelay (echo, 8000), 5512);
}

TEST (EchoReverb, PanOutGains)
{
    EchoReverb echo;
    echo.setParameter (EchoReverb::echoVolume, 0.0f);
    echo.setParameter (EchoReverb::panOut, 0.25f);
    silenceTheReverb (echo);
    float l = 1.0f, r = 1.0f;
    echo.process (&l, &r, &l, &r, 1);
    EXPECT_EQ (l, 0.45f);
    EXPECT_EQ (r, 0.45f * 0.5f);
}

TEST (EchoReverb, StereoInFeedsTheSecondCoreWithTheFirstCoresLeftOutput)
{
    // With StereoIn off the right output is core 1's own right channel; with it on the right output comes
    // from core 2, fed with core 1's left output and the echoed right input.
    Stereo in (20000);
    Noise noise;
    noise.fill (in.left.data(), 2000, 1.0f);

    EchoReverb mono, stereo;
    stereo.setParameter (EchoReverb::stereoIn, 1.0f);
    const auto a = render (in, 512, [&] (auto... args) { mono.process (args...); });
    const auto b = render (in, 512, [&] (auto... args) { stereo.process (args...); });

    EXPECT_EQ (a.left, b.left);
    EXPECT_NE (a.right, b.right);
    // Core 1's left output reaches core 2's tank only after core 1's own tap delay, so core 2 answers later
    // than core 1 does on its right output.
    EXPECT_GT (firstAbove (b.right, 1e-6), firstAbove (a.right, 1e-6));
}

// A high-pass echo filter lifts the top by up to 2 / (2 - k): at full feedback the loop used to grow until the
// output was infinite.
TEST (EchoReverb, HighPassEchoAtFullFeedbackStaysBounded)
{
    EchoReverb echo;
    echo.setParameter (EchoReverb::filterType, 1.0f);
    echo.setParameter (EchoReverb::filter, 1.0f);
    echo.setParameter (EchoReverb::feedback, 1.0f);
    echo.setParameter (EchoReverb::echoVolume, 1.0f);
    echo.setParameter (EchoReverb::echoTime, 1.0f);   // 1/272: 324 samples, many trips round the loop
    Stereo in (44100 * 10);
    Noise noise;
    noise.fill (in.left.data(), 44100, 1.0f);
    noise.fill (in.right.data(), 44100, 1.0f);
    const auto out = render (in, 512, [&] (auto... args) { echo.process (args...); });
    float lastSecond = 0.0f;
    for (int i = in.size() - 44100; i < in.size(); ++i)
        lastSecond = std::max (lastSecond, std::fabs (out.left[(size_t) i]));
    EXPECT_TRUE (std::isfinite (lastSecond));
    EXPECT_LT (lastSecond, 1.0f);

    // Settings whose loop decays anyway are left as they were: the low-pass loop keeps its full feedback.
    EchoReverb lowPass;
    lowPass.setParameter (EchoReverb::feedback, 1.0f);
    lowPass.setParameter (EchoReverb::echoVolume, 1.0f);
    lowPass.setParameter (EchoReverb::echoTime, 1.0f);
    silenceTheReverb (lowPass);
    Stereo impulse (2000);
    impulse.left[0] = 1.0f;
    const auto echoes = render (impulse, 512, [&] (auto... args) { lowPass.process (args...); });
    const int first = firstAbove (echoes.left, 1e-6, 1);
    const int second = firstAbove (echoes.left, 0.1, first + 100);
    ASSERT_GT (second, first);
    // Second echo = first echo * feedback (0.96) * the filter's gain for a lone sample (its k).
    EXPECT_NEAR (echoes.left[(size_t) second] / echoes.left[(size_t) first], 0.96 * (1.03 * 0.92608), 0.01);
}

/*
 * Drives the Pressa limiter through a fake VST host and checks its texts, parameter mapping,
 * linked faders, sample-rate handling and audio. Each test builds its own Pressa on fakeHost,
 * which answers from the running fixture's HostLog and records automation there. Settings go in
 * through setParameter or setSampleRate and are read back directly or heard in the next
 * processReplacing call. The last test changes settings from a second thread and detaches the log
 * first.
 */
#include "effects/limiter/LimiterSampleRate.h"
#include "effects/limiter/Pressa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct HostLog
{
    std::vector<std::pair<int, float>> automated;
    int displayUpdates = 0;
    VstIntPtr sampleRate = 44100;
};
// fakeHost is a plain function, so it finds the running test's log through this global. While it
// is null, every opcode gets 0, the version and sample rate included.
HostLog* hostLog = nullptr;

VstIntPtr fakeHost (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
{
    if (hostLog == nullptr)
        return 0;
    switch (opcode)
    {
        case audioMasterVersion:       return 2400;
        case audioMasterGetSampleRate: return hostLog->sampleRate;
        case audioMasterAutomate:      hostLog->automated.emplace_back (index, opt); return 0;
        case audioMasterUpdateDisplay: ++hostLog->displayUpdates; return 1;
        default:                       return 0;
    }
}

class PressaFixture : public ::testing::Test
{
protected:
    HostLog log;
    void SetUp() override { hostLog = &log; }
    void TearDown() override { hostLog = nullptr; }

    static std::string display (Pressa& p, int index)
    {
        char text[AudioEffect::kScratchTextSize];
        p.getParameterDisplay (index, text);
        return text;
    }

    // Peak output of a loud block pair after the settings have reached the audio thread.
    static float loudPeak (Pressa& p, int frames = 4000)
    {
        std::vector<float> left ((size_t) frames), right ((size_t) frames);
        for (int i = 0; i < frames; ++i)
            left[(size_t) i] = right[(size_t) i] = (i % 2) ? 2.0f : -2.0f;
        float* io[2] = { left.data(), right.data() };
        p.processReplacing (io, io, frames);
        float peak = 0;
        // Only the second half counts: of 4000 frames the first 2000 are skipped, well past the
        // 55-sample delay at 44100 Hz. Both channels get the same signal, so left is enough.
        for (int i = frames / 2; i < frames; ++i)
            peak = std::max (peak, std::fabs (left[(size_t) i]));
        return peak;
    }
};
} // namespace

TEST_F (PressaFixture, IdentityAndSetUp)
{
    // (What the host record holds is checked through the built library, LimiterLibraryTest.cpp.)
    Pressa p (&fakeHost);
    EXPECT_EQ (p.getAeffect()->flags, effFlagsCanReplacing | effFlagsCanMono); // no editor, no doubles, not a synth
    char text[AudioEffect::kScratchTextSize];
    ASSERT_TRUE (p.getEffectName (text));
    EXPECT_STREQ (text, "PressaLite 64bit");
    ASSERT_TRUE (p.getProductString (text));
    EXPECT_STREQ (text, "PressaLite");
    ASSERT_TRUE (p.getVendorString (text));
    EXPECT_STREQ (text, "Limiter Lab");
    EXPECT_EQ (p.getVendorVersion(), 1200);
    p.getProgramName (text);
    EXPECT_STREQ (text, "Default");
    EXPECT_EQ (p.getParameter (0), 1.0f);
    EXPECT_EQ (p.getParameter (1), 1.0f);
    EXPECT_EQ (p.getParameter (2), 0.0f);
}

TEST_F (PressaFixture, HostSampleRateSetsTheInitialDelay)
{
    // The rate must be in the log before Pressa is built, because construction already sets the
    // delay. That delay is 1.25 ms: 96000 * 0.00125 = 120.
    log.sampleRate = 96000;
    Pressa p (&fakeHost);
    EXPECT_EQ (p.getAeffect()->initialDelay, 120);
}

TEST_F (PressaFixture, ParameterTexts)
{
    Pressa p (&fakeHost);
    struct Case { int index; const char* name; const char* label; };
    const Case cases[] = { { 0, "Thresh", "dB" }, { 1, "Output", "dB" }, { 2, "Fader Link", "" }, { 3, "", "" }, { -1, "", "" } };
    for (const auto& c : cases)
    {
        char text[AudioEffect::kScratchTextSize];
        p.getParameterName (c.index, text);
        EXPECT_STREQ (text, c.name) << c.index;
        p.getParameterLabel (c.index, text);
        EXPECT_STREQ (text, c.label) << c.index;
    }

    struct Shown { int index; float value; const char* text; };
    // Levels show as 30 * (value - 1) dB, so 0.5 reads -15.0. The link switches on at exactly 0.5.
    const Shown shown[] = { { 0, 1.0f, "0.0" },  { 0, 0.0f, "-30.0" }, { 1, 0.5f, "-15.0" }, { 1, 0.0f, "-30.0" },
                            { 1, 1.0f, "0.0" },  { 2, 0.0f, "OFF" },   { 2, 0.49f, "OFF" },  { 2, 0.5f, "ON" },
                            { 2, 1.0f, "ON" } };
    for (const auto& s : shown)
    {
        p.setParameter (s.index, s.value);
        EXPECT_EQ (display (p, s.index), s.text) << s.index << " = " << s.value;
    }
    EXPECT_EQ (display (p, 3), "");
}

TEST_F (PressaFixture, NormalisedValuesMapToTenthsOfADecibel)
{
    Pressa p (&fakeHost);
    struct Case { float value; int16_t tenths; };
    // The code is 300 * (1 - value) rounded to the nearest tenth: 0.999 gives 0.3 and becomes 0,
    // 0.001 gives 299.7 and becomes 300. Larger codes mean a lower level.
    const Case cases[] = { { 1.0f, 0 }, { 0.0f, 300 }, { 0.5f, 150 }, { 0.999f, 0 }, { 0.001f, 300 }, { 0.1f, 270 } };
    for (const auto& c : cases)
    {
        p.setParameter (1, c.value);
        EXPECT_EQ (p.getCeilingTenths(), c.tenths) << c.value;
        p.setParameter (0, c.value);
        EXPECT_EQ (p.getThresholdTenths(), c.tenths) << c.value;
    }
}

TEST_F (PressaFixture, OutOfRangeValuesAreClampedAndBadIndicesIgnored)
{
    Pressa p (&fakeHost);
    p.setParameter (1, 7.0f); // above full scale otherwise
    EXPECT_EQ (p.getParameter (1), 1.0f);
    EXPECT_EQ (p.getCeilingTenths(), 0);
    p.setParameter (1, -500.0f); // would wrap the 16-bit code otherwise
    EXPECT_EQ (p.getParameter (1), 0.0f);
    EXPECT_EQ (p.getCeilingTenths(), 300);
    p.setParameter (0, -1e9f);
    EXPECT_EQ (p.getThresholdTenths(), 300);
    // NaN fails every ordered comparison, so a plain range check could let it through; it must end
    // at 0.0.
    p.setParameter (0, std::nanf (""));
    EXPECT_EQ (p.getParameter (0), 0.0f);

    p.setParameter (3, 0.3f);
    p.setParameter (-1, 0.3f);
    EXPECT_EQ (p.getParameter (3), 0.0f);
    EXPECT_EQ (p.getParameter (-1), 0.0f);
    EXPECT_EQ (p.getParameter (2), 0.0f);
}

TEST_F (PressaFixture, FaderLinkMovesTheOutputWithTheThreshold)
{
    struct Case { float output; float thresholdTo; float expectedOutput; float expectedThreshold; };
    // The threshold starts at its default 1.0, so the first two rows ask for a move of -0.5. From
    // 0.8 the output can follow to 0.3. From 0.2 it can only drop by 0.2, and the threshold is
    // held to the same step: 1.0 - 0.2 = 0.8.
    const Case cases[] = {
        { 0.8f, 0.5f, 0.3f, 0.5f },   // moves together
        { 0.2f, 0.5f, 0.0f, 0.8f },   // output hits its end: the threshold stops too
        { 0.9f, 1.0f, 0.9f, 1.0f },   // no move
    };
    for (const auto& c : cases)
    {
        Pressa p (&fakeHost);
        // The output is placed before the link goes on, and the log is cleared after both, so only
        // the linked move is counted. One automation entry is expected even when nothing moves.
        p.setParameter (1, c.output);
        p.setParameter (2, 1.0f);
        log.automated.clear();
        log.displayUpdates = 0;
        p.setParameter (0, c.thresholdTo);
        EXPECT_NEAR (p.getParameter (1), c.expectedOutput, 1e-6f) << c.output;
        EXPECT_NEAR (p.getParameter (0), c.expectedThreshold, 1e-6f) << c.output;
        ASSERT_EQ (log.automated.size(), 1u);
        EXPECT_EQ (log.automated[0].first, 1);
        EXPECT_NEAR (log.automated[0].second, c.expectedOutput, 1e-6f);
        EXPECT_EQ (log.displayUpdates, 1);
        EXPECT_EQ (p.getCeilingTenths(), Pressa::tenthsFor (p.getParameter (1)));
        EXPECT_EQ (p.getThresholdTenths(), Pressa::tenthsFor (p.getParameter (0)));
    }

    // Upwards, from the top: the output stops at 1.
    Pressa p (&fakeHost);
    // Both faders are placed with the link still off. The later move asks for +0.3, but the output
    // has only 0.1 left, so the threshold stops at 0.6.
    p.setParameter (0, 0.5f);
    p.setParameter (1, 0.9f);
    p.setParameter (2, 0.5f);
    p.setParameter (0, 0.8f);
    EXPECT_NEAR (p.getParameter (1), 1.0f, 1e-6f);
    EXPECT_NEAR (p.getParameter (0), 0.6f, 1e-6f);

    // Off: nothing else moves.
    p.setParameter (2, 0.2f);
    log.automated.clear();
    p.setParameter (0, 0.1f);
    EXPECT_NEAR (p.getParameter (1), 1.0f, 1e-6f);
    EXPECT_TRUE (log.automated.empty());
}

TEST_F (PressaFixture, SampleRatesAreLimitedAndTheDelayReported)
{
    struct Case { float rate; float limited; int delay; };
    // 1000 and 500000 go to the nearer end of the range, 2000 or 384000, while 5 and NaN fall back
    // to 44100. Delays are cut to whole samples: 44100 * 0.00125 = 55.125 gives 55.
    const Case cases[] = { { 5, 44100, 55 }, { 1000, 2000, 2 }, { 500000, 384000, 480 }, { 48000, 48000, 60 },
                           { 44100, 44100, 55 }, { std::nanf (""), 44100, 55 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (LimiterSampleRate::limit (c.rate), c.limited) << c.rate;
        Pressa p (&fakeHost);
        p.setSampleRate (c.rate);
        EXPECT_EQ (p.getSampleRate(), c.limited) << c.rate;
        EXPECT_EQ (p.getAeffect()->initialDelay, c.delay) << c.rate;
    }
}

TEST_F (PressaFixture, SampleRateChangeReachesTheLimiterAtTheNextBlock)
{
    Pressa p (&fakeHost);
    p.setSampleRate (48000);
    std::vector<float> left (200), right (200);
    left[0] = 0.5f;
    float* io[2] = { left.data(), right.data() };
    p.processReplacing (io, io, 200);
    // At 48000 Hz the impulse must come out at index 60 and nowhere else; with the initial 44100
    // Hz still in force it would show at 55.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (left[(size_t) i] != 0.0f, i == 60) << i;
}

TEST_F (PressaFixture, ParametersReachTheAudioAtTheNextBlock)
{
    Pressa p (&fakeHost);
    const float unity = loudPeak (p);
    EXPECT_NEAR (unity, 31.90625f / 31.999996f, 1e-5f);
    p.setParameter (1, 0.0f); // -30 dB ceiling
    const float low = loudPeak (p);
    EXPECT_NEAR (low, std::pow (10.0f, -1.5f), 2e-3f);
}

TEST_F (PressaFixture, ResumeClearsTheLimiter)
{
    Pressa p (&fakeHost);
    loudPeak (p);
    p.resume();
    // loudPeak leaves 55 loud samples in the delay. 100 samples of silence would push them all
    // out, so anything resume() kept would show here.
    std::vector<float> left (100), right (100);
    float* io[2] = { left.data(), right.data() };
    p.processReplacing (io, io, 100);
    for (float v : left)
        EXPECT_EQ (v, 0.0f);
}

TEST_F (PressaFixture, ProgramNameIsBounded)
{
    Pressa p (&fakeHost);
    char name[] = "A program name that is far too long for the field";
    p.setProgramName (name);
    char text[AudioEffect::kScratchTextSize];
    p.getProgramName (text);
    EXPECT_EQ (std::string (text), std::string (name, 24));
}

// Host threads change parameters while the audio thread processes: every block's output stays within the
// ceiling the audio thread applied for it and nothing tears. (Run under a thread sanitizer, it also shows
// that the two threads share only atomics.)
TEST_F (PressaFixture, ConcurrentParameterChangesKeepTheOutputBounded)
{
    hostLog = nullptr; // the fake host is not thread-safe; automation calls go nowhere
    Pressa p (&fakeHost);
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 0; ! done; ++i)
        {
            // The index cycles through the three parameters and the value through 0.00 to 1.00. As
            // 3 and 101 share no factor, each parameter meets each value within 303 rounds.
            p.setParameter (i % 3, (float) (i % 101) / 100.0f);
            if (i % 500 == 0)
                p.setSampleRate (i % 1000 == 0 ? 48000.0f : 44100.0f);
        }
    });
    std::vector<float> left (64), right (64);
    bool finite = true;
    float peak = 0;
    for (int block = 0; block < 20000; ++block)
    {
        // Three samples high, four low. Because 64 is one more than a multiple of 7, adding the
        // block number continues the pattern across block borders without a break.
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = ((i + (size_t) block) % 7 < 3) ? 3.0f : -3.0f;
        float* io[2] = { left.data(), right.data() };
        p.processReplacing (io, io, 64);
        for (float v : left)
        {
            finite = finite && std::isfinite (v);
            peak = std::max (peak, std::fabs (v));
        }
    }
    // The writer loops until it sees this flag, so it must be set before join(), which would
    // otherwise never return.
    done = true;
    writer.join();
    EXPECT_TRUE (finite);
    // The ceiling used for a given block is not known here, so the bound is the highest one, that
    // of output 1.0, plus a little slack for rounding.
    EXPECT_LE (peak, 31.90625f / 31.999996f * 1.000001f);
}

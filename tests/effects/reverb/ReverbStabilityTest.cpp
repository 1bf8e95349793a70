/*
 * Puts each of four reverb kinds through the same checks: buffer sharing, the dry path, the
 * handling of bad host values, and what a reset leaves behind. A test looks up its kind by index
 * in kinds and has it make a new processor, so no test depends on another. Noise gives the same
 * samples in every run and render feeds them through block by block, which is why results can be
 * compared as exact floats.
 */
#include "ReverbKinds.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace reverbtest;

// The parameter is an index into kinds, so a kind added to that table is tested only once the
// Range at the end of the file is widened too.
class EveryReverb : public ::testing::TestWithParam<int>
{
};

TEST_P (EveryReverb, InPlaceProcessingEqualsOutOfPlace)
{
    const auto& kind = kinds[GetParam()];
    for (Settings settings : { Settings::defaults, Settings::allFull })
    {
        auto a = kind.make();
        auto b = kind.make();
        applySettings (*a, settings);
        applySettings (*b, settings);

        // Both runs cut the 20000 samples into six blocks of 3000 and one of 2000, so they differ
        // only in whether input and output share a buffer.
        Stereo in (20000);
        Noise noise;
        noise.fill (in.left.data(), in.size(), 1.0f);
        noise.fill (in.right.data(), in.size(), 1.0f);
        const auto outOfPlace = render (in, 3000, [&] (auto... args) { a->process (args...); });

        Stereo inPlace = in;
        for (int start = 0; start < in.size(); start += 3000)
        {
            const int n = std::min (3000, in.size() - start);
            b->process (inPlace.left.data() + start, inPlace.right.data() + start, inPlace.left.data() + start,
                        inPlace.right.data() + start, n);
        }
        // Exact equality: a processor that writes an output sample before its last read of the
        // input there would differ in the shared-buffer run.
        EXPECT_EQ (inPlace.left, outOfPlace.left);
        EXPECT_EQ (inPlace.right, outOfPlace.right);
    }
}

TEST_P (EveryReverb, MixZeroGivesTheDrySignalTimesTheGain)
{
    const auto& kind = kinds[GetParam()];
    auto processor = kind.make();
    // The settings come first and the reset second, because the comparison starts at sample 0 and
    // leaves no time to settle.
    kind.dryOnly (*processor);
    processor->reset();

    Stereo in (5000);
    Noise noise;
    noise.fill (in.left.data(), in.size(), 1.0f);
    noise.fill (in.right.data(), in.size(), 1.0f);
    const auto out = render (in, 256, [&] (auto... args) { processor->process (args...); });
    for (int i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (out.left[(size_t) i], in.left[(size_t) i] * kind.dryGain) << i;
        ASSERT_EQ (out.right[(size_t) i], in.right[(size_t) i] * kind.dryGain) << i;
    }
}

TEST_P (EveryReverb, HostValuesAreChecked)
{
    auto processor = kinds[GetParam()].make();
    const int n = processor->getNumParameters();
    // Valid indices run from 0 to n - 1, so n and -1 are the nearest ones outside on either side.
    processor->setParameter (n, 0.3f);
    processor->setParameter (-1, 0.3f);
    EXPECT_EQ (processor->getParameter (n), 0.0f);
    EXPECT_STREQ (processor->getParameterName (n), "");

    processor->setParameter (0, -2.0f);
    EXPECT_EQ (processor->getParameter (0), 0.0f);
    processor->setParameter (0, 5.0f);
    EXPECT_EQ (processor->getParameter (0), 1.0f);
    // NaN compares false with both limits of a clamp, so it is a case of its own: the parameter
    // stays at the 1.0 of the step before.
    processor->setParameter (0, std::nanf (""));
    EXPECT_EQ (processor->getParameter (0), 1.0f);

    // A negative value for every parameter, then processing: nothing reads outside its tables.
    for (int i = 0; i < n; ++i)
        processor->setParameter (i, -1.0f);
    float l = 1.0f, r = 1.0f;
    processor->process (&l, &r, &l, &r, 1);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));

    const float rate = processor->getSampleRate();
    // Zero, negative and NaN rates must each leave the rate read before the loop.
    for (float bad : { 0.0f, -44100.0f, std::nanf ("") })
        processor->setSampleRate (bad);
    EXPECT_EQ (processor->getSampleRate(), rate);
}

// A reset (host suspend) must leave nothing of the earlier signal in any line, the zero-length predelay of
// the default settings included: silence afterwards stays silent, and a NaN that got in is gone.
TEST_P (EveryReverb, ResetEmptiesEveryLine)
{
    const auto& kind = kinds[GetParam()];
    struct Case { const char* what; float last; };
    const Case cases[] = { { "loud noise", 0.9f }, { "a NaN", std::nanf ("") }, { "an infinity", INFINITY } };
    for (Settings settings : { Settings::defaults, Settings::allFull })
        for (const auto& c : cases)
        {
            auto processor = kind.make();
            applySettings (*processor, settings);
            Stereo in (6000);
            Noise noise;
            noise.fill (in.left.data(), in.size(), 0.9f);
            noise.fill (in.right.data(), in.size(), 0.9f);
            // The special value is the very last sample, so no later input can have pushed it out
            // before the reset.
            in.left.back() = in.right.back() = c.last;
            render (in, 512, [&] (auto... args) { processor->process (args...); });

            processor->reset();
            const auto out = render (Stereo (48000), 512, [&] (auto... args) { processor->process (args...); });
            // Only the filters' anti-denormal offset (1e-25) may remain; a NaN fails the comparison too.
            const auto silent = [] (float x) { return std::fabs (x) <= 1e-20f; };
            EXPECT_TRUE (std::all_of (out.left.begin(), out.left.end(), silent) && std::all_of (out.right.begin(), out.right.end(), silent))
                << c.what << (settings == Settings::allFull ? ", all full" : "");
        }
}

// Range excludes its end, so this gives 0, 1, 2 and 3. gtest needs the names to be unique and
// without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P (AllReverbs, EveryReverb, ::testing::Range (0, 4),
                          [] (const auto& info) { return kindName (info.param); });

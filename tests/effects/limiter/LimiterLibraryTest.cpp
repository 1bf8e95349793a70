// The built limiter library as the engine and any other host see it: dlopen, entry point, dispatcher.
#include "tests/support/RawVstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// GoogleTest builds a fresh fixture for each test, so the library is loaded anew and parameter
// changes made in one test don't reach the next.
class LimiterLibrary : public ::testing::Test
{
protected:
    RawVstHost host { MIRVO_LIMITER_PATH };

    // A fatal failure here makes GoogleTest skip the test body, so the bodies can use host.effect
    // without checking it.
    void SetUp() override { ASSERT_TRUE (host.loaded()); }
};
} // namespace

TEST_F (LimiterLibrary, AnswersItsIdentity)
{
    // Both exported entry points must resolve to the same address.
    EXPECT_EQ (host.pluginMain, host.oldMain);
    const AEffect* e = host.effect;
    EXPECT_EQ (e->magic, kEffectMagic);
    EXPECT_EQ (e->uniqueID, CCONST ('P', 'r', 'S', 'L'));
    EXPECT_EQ (e->numInputs, 2);
    EXPECT_EQ (e->numOutputs, 2);
    EXPECT_EQ (e->numParams, 3);
    EXPECT_EQ (e->numPrograms, 1);
    // Lookahead in samples at the rate in force before any effSetSampleRate.
    EXPECT_EQ (e->initialDelay, 55);
    // The mask must come out as zero, so a single one of these three flags fails the check.
    EXPECT_EQ (e->flags & (effFlagsHasEditor | effFlagsCanDoubleReplacing | effFlagsIsSynth), 0);
    EXPECT_NE (e->flags & effFlagsCanReplacing, 0);
    EXPECT_NE (e->flags & effFlagsCanMono, 0);

    // The 64-bit library names its width; the 32-bit one does not.
    EXPECT_EQ (host.text (effGetEffectName, 0, 32), sizeof (void*) == 8 ? "PressaLite 64bit" : "PressaLite");
    EXPECT_EQ (host.text (effGetProductString, 0, 64), "PressaLite");
    EXPECT_EQ (host.text (effGetVendorString, 0, 64), "Limiter Lab");
    EXPECT_EQ (host.dispatch (effGetVendorVersion), 1200);
    EXPECT_EQ (host.dispatch (effGetPlugCategory), kPlugCategUnknown); // names none of its own
    EXPECT_EQ (host.text (effGetProgramName, 0, 24), "Default");
    EXPECT_EQ (host.dispatch (effEditOpen), 0);
    EXPECT_EQ (host.dispatch (kEffectMagic), 0); // nonsense opcode
}

TEST_F (LimiterLibrary, ParameterTextsThroughTheDispatcher)
{
    struct Case { int index; const char* name; const char* label; const char* display; };
    // With three parameters, indices 3, 1000 and -5 are out of range and must give empty texts.
    const Case cases[] = { { 0, "Thresh", "dB", "0.0" }, { 1, "Output", "dB", "0.0" }, { 2, "Fader Link", "", "OFF" },
                           { 3, "", "", "" },               { 1000, "", "", "" },         { -5, "", "", "" } };
    for (const auto& c : cases)
    {
        // Starts as true so that the check below also fails if text() never writes the flag.
        bool overran = true;
        EXPECT_EQ (host.text (effGetParamName, c.index, 32, &overran), c.name) << c.index; // the layer's name limit
        EXPECT_FALSE (overran);
        EXPECT_EQ (host.text (effGetParamLabel, c.index), c.label) << c.index;
        EXPECT_EQ (host.text (effGetParamDisplay, c.index), c.display) << c.index;
    }
    host.effect->setParameter (host.effect, 0, 0.0f);
    EXPECT_EQ (host.text (effGetParamDisplay, 0), "-30.0");
    // A write to an index past the end must leave nothing behind: it reads back as 0, not 0.5.
    host.effect->setParameter (host.effect, 3, 0.5f);
    EXPECT_EQ (host.effect->getParameter (host.effect, 3), 0.0f);
}

// With the link on, Output follows Thresh by the same amount. Thresh drops 0.5 from its 0 dB
// start, so Output goes from 0.8 to 0.3.
TEST_F (LimiterLibrary, FaderLinkTellsTheHost)
{
    host.effect->setParameter (host.effect, 1, 0.8f);
    host.effect->setParameter (host.effect, 2, 1.0f);
    // Drops the calls made during setup, so only those caused by the Thresh move are counted.
    host.calls.clear();
    host.effect->setParameter (host.effect, 0, 0.5f);
    EXPECT_NEAR (host.effect->getParameter (host.effect, 1), 0.3f, 1e-6f);
    bool automated = false, redrawn = false;
    for (const auto& call : host.calls)
    {
        // The host must hear about the linked parameter, index 1, with its new value. Or-ing the
        // results lets other calls come in between, in whatever order.
        automated = automated || (call.opcode == audioMasterAutomate && call.index == 1 && std::fabs (call.opt - 0.3f) < 1e-6f);
        redrawn = redrawn || call.opcode == audioMasterUpdateDisplay;
    }
    EXPECT_TRUE (automated);
    EXPECT_TRUE (redrawn);
}

TEST_F (LimiterLibrary, PreparesAndProcessesLikeTheEngineDoes)
{
    // The engine prepares every limiter with the host's rate and a block size of 4.
    host.dispatch (effOpen);
    host.dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch (effSetBlockSize, 0, 4);
    host.dispatch (effMainsChanged, 0, 1);
    // Read after switching on: 48000 / 800 = 60, where the unprepared effect reported 55.
    EXPECT_EQ (host.effect->initialDelay, 60);

    std::vector<float> out;
    for (int block = 0; block < 50; ++block)
    {
        // New zeroed buffers for each block, since process() leaves its output in the same
        // vectors.
        std::vector<float> left (4), right (4);
        if (block == 0)
            left[0] = right[0] = 0.25f;
        host.process (left, right);
        out.insert (out.end(), left.begin(), left.end());
    }
    // Sample 60 is the first of block 15, so the delay has to carry over between blocks. The
    // others must be exactly zero, not just small.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i] != 0.0f, i == 60) << i;
    host.dispatch (effMainsChanged, 0, 0);
}

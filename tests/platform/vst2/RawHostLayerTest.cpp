// The layer seen from a host: the probe effect library loaded with dlopen and driven through its AEffect.
#include "tests/support/RawVstHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// gtest builds a new fixture for each test, so every test starts with an effect of its own and no
// program or parameter change carries over. RawVstHost does the loading in its constructor, and
// its destructor closes the effect before it unloads the library.
class ProbeLibrary : public ::testing::Test
{
protected:
    RawVstHost host { MIRVO_BOUNDS_PROBE_PATH };

    // A failed assertion here keeps the test body from running, so the bodies may use host.effect
    // without a null check.
    void SetUp() override { ASSERT_TRUE (host.loaded()); }
};
} // namespace

TEST_F (ProbeLibrary, EntryPointIsExportedUnderBothNamesAtOneAddress)
{
    EXPECT_NE (host.pluginMain, nullptr);
    EXPECT_EQ (host.pluginMain, host.oldMain);
    EXPECT_EQ (host.effect->magic, kEffectMagic);
    EXPECT_EQ (host.effect->uniqueID, CCONST ('M', 't', 'B', 'P'));
    // Nothing of the layer is visible besides the entry point.
    EXPECT_EQ (dlsym (host.library, "createEffectInstance"), nullptr);
    // dlsym looks up linker names, so a C++ member function has to be asked for in its mangled
    // form.
    EXPECT_EQ (dlsym (host.library, "_ZN11AudioEffect10copyStringEPcPKci"), nullptr);
}

TEST_F (ProbeLibrary, EveryBoundedTextIsCutToItsLimit)
{
    struct Case { int opcode; int index; size_t limit; };
    // Index 99 and index -1 lie outside the probe's two parameters: even then a text must come
    // back, cut to the same limit.
    const Case cases[] = {
        // Parameter names get the layer's longer limit (32).
        { effGetParamName, 0, 32 },       { effGetParamLabel, 1, 8 },      { effGetParamDisplay, 0, 8 },
        { effGetParamName, 99, 32 },      { effGetParamDisplay, -1, 8 },   { effGetProgramName, 0, 24 },
        { effGetProgramNameIndexed, 1, 24 }, { effGetEffectName, 0, 32 },  { effGetVendorString, 0, 64 },
        { effGetProductString, 0, 64 },
    };
    for (const auto& c : cases)
    {
        bool overran = true;
        const std::string text = host.text (c.opcode, c.index, c.limit, &overran);
        // The size must equal the limit exactly, so a text cut too early fails as well. With limit
        // 8, eight characters and the terminator change 9 bytes of the sentinel buffer; a tenth
        // changed byte sets overran.
        EXPECT_EQ (text.size(), c.limit) << "opcode " << c.opcode;
        EXPECT_FALSE (overran) << "opcode " << c.opcode;
    }
}

TEST_F (ProbeLibrary, ProgramNamesFromTheHostAreCutAndBadProgramIndicesIgnored)
{
    char longName[100];
    // With no terminator among the 100 bytes, the layer has to stop by count: 24 characters are
    // kept.
    std::memset (longName, 'x', sizeof (longName)); // not even terminated
    host.dispatch (effSetProgramName, 0, 0, longName);
    EXPECT_EQ (host.text (effGetProgramName, 0, 24), std::string (24, 'x'));

    host.dispatch (effSetProgram, 0, 1);
    EXPECT_EQ (host.dispatch (effGetProgram), 1);
    // Programs 0 and 1 exist. Both 2, one past the end, and -1 must leave program 1 selected.
    host.dispatch (effSetProgram, 0, 2);
    host.dispatch (effSetProgram, 0, -1);
    EXPECT_EQ (host.dispatch (effGetProgram), 1);
    EXPECT_EQ (host.dispatch (effGetProgramNameIndexed, 2, 0, longName), 0);
}

TEST_F (ProbeLibrary, ParameterCallsOutsideTheRangeAreIgnored)
{
    // These calls go through the function pointers in AEffect and not through the dispatcher, so
    // the range check has to hold on this path too.
    host.effect->setParameter (host.effect, 0, 0.25f);
    host.effect->setParameter (host.effect, 2, 0.75f);  // would write past the probe's two values
    host.effect->setParameter (host.effect, -1, 0.75f);
    EXPECT_FLOAT_EQ (host.effect->getParameter (host.effect, 0), 0.25f);
    EXPECT_EQ (host.effect->getParameter (host.effect, 2), 0.0f);
    EXPECT_EQ (host.effect->getParameter (host.effect, -7), 0.0f);
    EXPECT_EQ (host.dispatch (effCanBeAutomated, 0), 1);
    EXPECT_EQ (host.dispatch (effCanBeAutomated, 2), 0);
}

TEST_F (ProbeLibrary, PrivateTempoOpcodeReachesTheEffectsDispatcher)
{
    EXPECT_EQ (host.dispatch (999, 0, 0, nullptr, 132.0f), 1);
    // The probe shows the tempo it received as parameter 1, divided by 1000: 132 is read back as
    // 0.132.
    EXPECT_FLOAT_EQ (host.effect->getParameter (host.effect, 1), 0.132f);
}

TEST_F (ProbeLibrary, NullPointersAndUnknownOpcodesAreHarmless)
{
    // The casts give the list one element type, since the opcodes come from two different enums.
    // 500 and -3 stand for numbers that are no opcode.
    for (int opcode : { (int) effGetParamName, (int) effGetParamLabel, (int) effGetParamDisplay, (int) effGetProgramName,
                        (int) effSetProgramName, (int) effGetEffectName, (int) effGetVendorString, (int) effGetProductString,
                        (int) effCanDo, (int) effGetChunk, (int) effSetChunk, (int) effGetInputProperties,
                        (int) effGetProgramNameIndexed, (int) effSetSpeakerArrangement, (int) effGetSpeakerArrangement,
                        (int) effProcessEvents, (int) effString2Parameter, 500, -3 })
        EXPECT_EQ (host.dispatch (opcode, 0, 0, nullptr), 0) << opcode;
}

TEST_F (ProbeLibrary, StandardQueriesAndProcessing)
{
    EXPECT_EQ (host.dispatch (effGetVstVersion), 2400);
    // The interface's defaults for what the effect does not say itself.
    EXPECT_EQ (host.dispatch (effGetPlugCategory), kPlugCategUnknown);
    EXPECT_EQ (host.dispatch (effIdentify), CCONST ('N', 'v', 'E', 'f'));
    char unknown[] = "somethingElse";
    EXPECT_EQ (host.dispatch (effCanDo, 0, 0, unknown), 0);

    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // The opcode carries two output pointers, the input arrangement's in value and the output
    // arrangement's in ptr. The answer 0 says there is none to report.
    EXPECT_EQ (host.dispatch (effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&in), &out), 0);

    // The usual host order: open, rate, block size, switch on, process, switch off, close. The
    // rate travels in opt and the block size in value.
    host.dispatch (effOpen);
    host.dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch (effSetBlockSize, 0, 64);
    host.dispatch (effMainsChanged, 0, 1);
    std::vector<float> left { 1.0f, -0.5f }, right { 0.25f, 0.0f };
    // The host passes the same buffers as input and output, so this also covers processing in
    // place. The probe doubles each sample: -0.5 becomes -1.0.
    host.process (left, right);
    EXPECT_EQ (left, (std::vector<float> { 2.0f, -1.0f }));
    EXPECT_EQ (right, (std::vector<float> { 0.5f, 0.0f }));
    host.effect->processReplacing (host.effect, nullptr, nullptr, 16); // refused by the layer
    host.dispatch (effMainsChanged, 0, 0);
    EXPECT_EQ (host.close(), 1);
}

TEST (RawHost, EntryPointRefusesAHostWithoutVersion)
{
    // RawVstHost cannot be used here, because its callback answers version 2400.
    void* library = dlopen (MIRVO_BOUNDS_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr);
    auto entry = reinterpret_cast<RawVstHost::EntryPoint> (dlsym (library, "VSTPluginMain"));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry (nullptr), nullptr);
    // A callback that answers 0 to everything also gives 0 as the host version, which must be
    // refused like a null callback.
    EXPECT_EQ (entry ([] (AEffect*, int, int, VstIntPtr, void*, float) -> VstIntPtr { return 0; }), nullptr);
    dlclose (library);
}

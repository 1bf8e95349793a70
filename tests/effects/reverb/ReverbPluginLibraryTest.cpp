/*
 * Loads the built plug-in libraries as a host would and checks them from outside, through the VST
 * 2 entry point and again through JUCE's hosting. A table holds what each library should report,
 * and the parameterised tests walk it by index. LoadedEffect owns the library handle and the
 * effect for the direct tests: an effect has to be started before audio is sent, and has to be
 * closed before its library is unloaded.
 */
#include "ReverbTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>

using namespace reverbtest;

namespace
{
    // What a host should read from one library. The same expectations serve the direct test and
    // the JUCE test, which reports version and category in its own form.
    struct PluginCase
    {
        const char* file;           // library name in the plug-in folder, without ".so"
        const char* effectName;
        VstInt32 uniqueId;
        VstInt32 vendorVersion;
        const char* juceVersion;
        int numParameters;
        int longNameIndex;          // a parameter whose name is cut to 8 characters, or -1
        const char* cutName;
        VstPlugCategory category;   // the default plug-in list gives only "Reverb DX Light" one
        const char* juceCategory;
    };

    // The index range of the suite at the end must match the number of rows, and the tempo test
    // takes row 0 as the echo.
    const PluginCase plugins[] = {
        { "Aero Hall Echo", "Orvel Echo", 0x4d235234, 1000, "1.0.0.0", 12, 7, "Echo Tim", kPlugCategUnknown, "Unknown" },
        { "Aero Hall Quad", "Orvel Quad", 0x4d235233, 1000, "1.0.0.0", 13, 0, "First Lv", kPlugCategUnknown, "Unknown" },
        { "Aero Hall Lite", "Orvel Lite", 0x4d235232, 1000, "1.0.0.0", 4, 3, "HighPass", kPlugCategUnknown, "Unknown" },
        { "Reverb DX Light", "DX Reverb Light", 0x6478726c, 3000, "3.0.0.0", 5, -1, "", kPlugCategEffect, "Effect" },
    };

    std::string pathOf (const PluginCase& plugin)
    {
        return std::string (MIRVO_REVERB_PLUGIN_DIR) + "/" + plugin.file + ".so";
    }

    // Entry points commonly ask for the host's version first and give up when the answer is 0, so
    // that opcode gets a real number, 2400 for VST 2.4. Other requests get 0, meaning not
    // supported.
    VstIntPtr hostCallback (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    using MainFunction = AEffect* (*) (audioMasterCallback);

    // The product's hosts send the tempo in beats per minute with this opcode.
    constexpr VstInt32 tempoOpcode = 999;

    // One loaded library and one effect from it.
    class LoadedEffect
    {
    public:
        // A failed load or lookup leaves the members null instead of throwing, so tests must check
        // them before use. RTLD_NOW makes unresolved symbols fail here and not in the middle of
        // processing; RTLD_LOCAL keeps equal names in different libraries apart.
        explicit LoadedEffect (const PluginCase& plugin)
        {
            library = dlopen (pathOf (plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;
            main = reinterpret_cast<MainFunction> (dlsym (library, "VSTPluginMain"));
            alias = dlsym (library, "main");
            if (main != nullptr)
                effect = main (&hostCallback);
        }
        // The effect's code lives in the library, so it must be closed before dlclose. Loading the
        // same file twice only raises a reference count, so another LoadedEffect of that plug-in
        // stays usable.
        ~LoadedEffect()
        {
            if (effect != nullptr)
                effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
            if (library != nullptr)
                dlclose (library);
        }

        // The buffer starts zeroed, so an opcode that writes nothing gives an empty string.
        std::string text (VstInt32 opcode, VstInt32 index = 0)
        {
            char buffer[256] = {};
            effect->dispatcher (effect, opcode, index, 0, buffer, 0.0f);
            return buffer;
        }
        // Passes a null pointer and index 0, so it suits only opcodes that need neither a buffer
        // nor an index.
        VstIntPtr call (VstInt32 opcode, VstIntPtr value = 0, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, 0, value, nullptr, opt);
        }
        // Rate and block size are set while the effect is still suspended; effMainsChanged with 1
        // then switches it on. Blocks sent later must not exceed 512 samples.
        void start (float rate)
        {
            call (effOpen);
            call (effSetSampleRate, 0, rate);
            call (effSetBlockSize, 512);
            call (effMainsChanged, 1);
        }
        // The VST 2 signature takes non-const input pointers, hence the casts. Inputs and outputs
        // may be the same buffers, which the in-place test relies on.
        void process (const float* l, const float* r, float* outL, float* outR, int n)
        {
            float* in[] = { const_cast<float*> (l), const_cast<float*> (r) };
            float* out[] = { outL, outR };
            effect->processReplacing (effect, in, out, n);
        }

        void* library = nullptr;
        MainFunction main = nullptr;
        void* alias = nullptr;
        AEffect* effect = nullptr;
    };
}

class ReverbLibrary : public ::testing::TestWithParam<int>
{
};

TEST_P (ReverbLibrary, EntryPointGivesTheIdentityAndLayout)
{
    const auto& plugin = plugins[GetParam()];
    LoadedEffect loaded (plugin);
    // The loader's own message tells a missing file from an unresolved symbol.
    ASSERT_NE (loaded.library, nullptr) << dlerror();
    ASSERT_NE (loaded.main, nullptr);
    // Some older hosts look up "main", so both names must lead to the same function.
    EXPECT_EQ ((void*) loaded.main, loaded.alias);
    ASSERT_NE (loaded.effect, nullptr);

    AEffect& e = *loaded.effect;
    EXPECT_EQ (e.magic, kEffectMagic);
    EXPECT_EQ (e.uniqueID, plugin.uniqueId);
    EXPECT_EQ (e.numInputs, 2);
    EXPECT_EQ (e.numOutputs, 2);
    EXPECT_EQ (e.numPrograms, 1);
    EXPECT_EQ (e.numParams, plugin.numParameters);
    EXPECT_NE (e.flags & effFlagsCanReplacing, 0);

    EXPECT_EQ (loaded.text (effGetEffectName), plugin.effectName);
    EXPECT_EQ (loaded.text (effGetProductString), plugin.effectName);
    EXPECT_EQ (loaded.text (effGetVendorString), "Mirvo Labs Co");
    EXPECT_EQ (loaded.call (effGetVendorVersion), plugin.vendorVersion);
    EXPECT_EQ (loaded.call (effGetPlugCategory), plugin.category);
    EXPECT_EQ (loaded.text (effGetProgramName), "Default");

    if (plugin.longNameIndex >= 0)
    {
        EXPECT_EQ (loaded.text (effGetParamName, plugin.longNameIndex), plugin.cutName);
    }
    // The parameter count is the first index out of range: names and displays give four blanks
    // there, and getParameter gives 0.
    EXPECT_EQ (loaded.text (effGetParamName, plugin.numParameters), "    ");
    EXPECT_EQ (loaded.text (effGetParamDisplay, plugin.numParameters), "    ");
    EXPECT_EQ (loaded.text (effGetParamLabel, 0), "");
    e.setParameter (&e, 0, 0.5f);
    EXPECT_EQ (e.getParameter (&e, 0), 0.5f);
    EXPECT_EQ (loaded.text (effGetParamDisplay, 0), "0.500000");
    EXPECT_EQ (e.getParameter (&e, plugin.numParameters), 0.0f);
}

TEST_P (ReverbLibrary, ProcessesInPlaceAsOutOfPlace)
{
    const auto& plugin = plugins[GetParam()];
    // Two effects from one library also show that instances share no audio state: whatever one
    // left behind in common would make the other's output differ.
    LoadedEffect a (plugin), b (plugin);
    ASSERT_NE (a.effect, nullptr);
    ASSERT_NE (b.effect, nullptr);
    a.start (48000.0f);
    b.start (48000.0f);

    Stereo in (48000);
    Noise noise;
    noise.fill (in.left.data(), in.size(), 2.0f);
    noise.fill (in.right.data(), in.size(), 2.0f);
    const auto outOfPlace = render (in, 512, [&] (auto... args) { a.process (args...); });
    Stereo inPlace = in;
    for (int start = 0; start < in.size(); start += 512)
        b.process (inPlace.left.data() + start, inPlace.right.data() + start, inPlace.left.data() + start,
                   inPlace.right.data() + start, std::min (512, in.size() - start));

    // Bit-for-bit equality. An effect that wrote an output sample before reading both inputs would
    // fail here, since in place that write destroys input.
    EXPECT_EQ (inPlace.left, outOfPlace.left);
    EXPECT_EQ (inPlace.right, outOfPlace.right);
    bool finite = true;
    for (float v : outOfPlace.left)
        finite = finite && std::isfinite (v);
    EXPECT_TRUE (finite);
    // Two silent outputs would also be equal, so this makes sure that something was heard.
    EXPECT_NE (firstAbove (outOfPlace.left, 0.01), -1);
}

TEST_P (ReverbLibrary, LoadsThroughTheFrameworksVstHosting)
{
    const auto& plugin = plugins[GetParam()];
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pathOf (plugin));
    // The scan itself loads the library and creates an effect, so an entry point that fails gives
    // an empty list here.
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, plugin.file);
    EXPECT_EQ (d.descriptiveName, plugin.effectName);
    EXPECT_EQ (d.manufacturerName, "Mirvo Labs Co");
    EXPECT_EQ (d.uniqueId, plugin.uniqueId);
    EXPECT_EQ (d.version, plugin.juceVersion);
    EXPECT_EQ (d.category, plugin.juceCategory);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_FALSE (d.isInstrument);

    juce::String error;
    auto instance = format.createInstanceFromDescription (d, 44100.0, 4, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getParameters().size(), plugin.numParameters);
    // The engine's slots run with blocks of 4 samples; the built-in reverb sets parameters 0 and 4 to 1.0.
    instance->prepareToPlay (44100.0, 4);
    instance->getParameters()[0]->setValue (1.0f);
    instance->getParameters()[plugin.numParameters - 1]->setValue (1.0f);
    EXPECT_EQ (instance->getParameters()[0]->getValue(), 1.0f);

    juce::AudioBuffer<float> buffer (2, 4);
    juce::MidiBuffer midi;
    Noise noise;
    float peak = 0.0f;
    // 80000 samples in all, about 1.8 seconds at 44100 Hz, which gives the reverb time to build up
    // despite the tiny blocks.
    for (int block = 0; block < 20000; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            noise.fill (buffer.getWritePointer (ch), 4, 1.0f);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                peak = std::max (peak, std::fabs (buffer.getSample (ch, i)));
            }
    }
    EXPECT_GT (peak, 0.01f);
    instance->releaseResources();
}

// The end of the range is excluded, so the indices are 0 to 3. GoogleTest allows no spaces in
// names: "Aero Hall Echo" becomes AeroHallEcho.
INSTANTIATE_TEST_SUITE_P (AllReverbs, ReverbLibrary, ::testing::Range (0, 4), [] (const auto& info) {
    return juce::String (plugins[info.param].file).removeCharacters (" ").toStdString();
});

// The private tempo opcode reaches the echo: half the tempo, twice the echo time.
TEST (EchoLibrary, TempoOpcodeSetsTheEchoTime)
{
    const auto& echo = plugins[0];
    LoadedEffect normal (echo), slow (echo), ignored (echo);
    for (auto* e : { &normal, &slow, &ignored })
    {
        ASSERT_NE (e->effect, nullptr);
        e->start (44100.0f);
        e->effect->setParameter (e->effect, 6, 1.0f);   // Echo Vol
    }
    // At 60 BPM a quarter note lasts one second, 44100 samples, against 22050 at the 120 BPM that
    // the normal instance runs with.
    slow.call (tempoOpcode, 0, 60.0f);
    // A tempo that is not a number or is negative must leave the echo time alone; the exact
    // comparison with the normal instance checks both at once.
    ignored.call (tempoOpcode, 0, std::nanf (""));
    ignored.call (tempoOpcode, 0, -1.0f);

    Stereo in (60000);
    in.left[0] = 1.0f;
    const auto a = render (in, 512, [&] (auto... args) { normal.process (args...); });
    const auto b = render (in, 512, [&] (auto... args) { slow.process (args...); });
    const auto c = render (in, 512, [&] (auto... args) { ignored.process (args...); });
    EXPECT_EQ (a.left, c.left);

    // Until the first echo at 120 BPM (a quarter note, 22050 samples) has passed the reverb's tank both sound
    // the same (the dry path only leaks in at rounding level, the output being the tank alone).
    int firstDifference = -1;
    // Stops at the first difference. If there is none the index stays -1 and the lower bound below
    // fails.
    for (int i = 0; i < in.size() && firstDifference < 0; ++i)
        if (std::fabs (a.left[(size_t) i] - b.left[(size_t) i]) > 1e-6f)
            firstDifference = i;
    // The echo at 22050 samples must still cross the tank before it is heard, so the outputs part
    // after that point, but before the slow instance's own echo at 44100.
    EXPECT_GT (firstDifference, 22050);
    EXPECT_LT (firstDifference, 44100);
}

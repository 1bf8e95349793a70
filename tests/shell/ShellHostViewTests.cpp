// What a host sees of the built plug-ins (VST3 and VST2, through the framework's hosting) on the real engine
// and the installed default data folder: the engine's names, values and programs from the first call on, a
// restored state in every value the host reads, a program picked by its index, and an export started the
// instant a project opens with every note of it.
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numParameters = 6000;
    constexpr int generousMs = 60000;

    /** A data folder of its own on the stage folder, with the built engine. */
    struct RealEngineFolder
    {
        RealEngineFolder()
        {
            const juce::File engine (MIRVO_REAL_ENGINE_PATH);
            RealEngineStage::mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory()
                                              .getParentDirectory(), setup.data, engine);
        }

        std::unique_ptr<juce::AudioPluginInstance> load (ShellHost::Format format, bool offline = false)
        {
            juce::String error;
            auto plugin = ShellHost::load (format, rate, blockSize, error);
            EXPECT_NE (plugin, nullptr) << error;
            if (plugin != nullptr && offline)
            {
                plugin->releaseResources();
                plugin->setNonRealtime (true);
                plugin->prepareToPlay (rate, blockSize);
            }
            return plugin;
        }

        ShellTestSetup setup { { juce::File(), false, true } };
    };

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    /** A few seconds of a chord, note-ons at sample 0, note-offs at 1 s: the sound every export of the test
        must have whole, its first block included. */
    std::vector<float> renderChord (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> out;
        const int blocks = (int) (2.0 * rate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            for (int note : { 48, 55, 64 })
            {
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                if (b == (int) (rate / blockSize))
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            }
            auto buffer = ShellHost::process (plugin, blockSize, 0.0f, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return out;
    }

    double decibels (double x)   { return 20.0 * std::log10 (juce::jmax (x, 1.0e-30)); }

    /** The largest difference of two renders, in dB against the louder one's peak. */
    double differenceDb (const std::vector<float>& a, const std::vector<float>& b)
    {
        double peak = 0.0, diff = 0.0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        {
            peak = juce::jmax (peak, (double) std::abs (a[i]), (double) std::abs (b[i]));
            diff = juce::jmax (diff, (double) std::abs (a[i] - b[i]));
        }
        return decibels (diff) - decibels (peak);
    }

    class ShellHostView : public ::testing::TestWithParam<ShellHost::Format> {};
}

TEST_P (ShellHostView, NamesValuesAndProgramsAreTheEnginesFromTheFirstCall)
{
    RealEngineFolder folder;
    auto plugin = folder.load (GetParam());
    ASSERT_NE (plugin, nullptr);

    // Read at once, before any block or message: what a host that reads its lists once has for good.
    auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), numParameters);
    int named = 0;
    for (int i = 0; i < numParameters; ++i)
        named += params[i]->getName (64).isNotEmpty() ? 1 : 0;
    EXPECT_EQ (named, numParameters);

    auto* volume = parameterNamed (*plugin, "M.Volume");
    ASSERT_NE (volume, nullptr);
    EXPECT_NEAR (volume->getValue(), 0.6f, 1.0e-6f) << "the default bank's value, not the shell's default";

    ASSERT_EQ (plugin->getNumPrograms(), 128) << "the programs that exist, no more";
    int programsNamed = 0;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programsNamed += plugin->getProgramName (i).isNotEmpty() ? 1 : 0;
    EXPECT_EQ (programsNamed, 128);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), (size_t) 100000) << "the engine's whole state, not a stub";
}

TEST_P (ShellHostView, ARestoredStateIsInEveryValueTheHostReads)
{
    RealEngineFolder folder;
    auto plugin = folder.load (GetParam());
    ASSERT_NE (plugin, nullptr);
    auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), numParameters);

    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto setRandomValues = [&]
    {
        std::vector<float> set;
        for (int i = 0; i < numParameters; ++i)
        {
            set.push_back (unit (random));
            params[i]->setValue (set.back());
        }
        // A VST3 host hands its values to a playing plug-in with its next block.
        ShellHost::process (*plugin, blockSize, 0.0f);
        return set;
    };
    auto readValues = [&]
    {
        std::vector<float> values;
        for (int i = 0; i < numParameters; ++i)
            values.push_back (params[i]->getValue());
        return values;
    };

    // As a plug-in validator does: random values, save, other values, restore, read every one back.
    const auto setBeforeSaving = setRandomValues();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), (size_t) 100000);
    const auto savedValues = readValues();

    setRandomValues();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = readValues();

    // Restored again over yet other values: every value the host reads is the state's, none is left from
    // before (a stale cache would hold the values set in between, which differ each time).
    setRandomValues();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restoredAgain = readValues();

    int stale = 0, asSet = 0, wrong = 0;
    juce::String first;
    for (size_t i = 0; i < (size_t) numParameters; ++i)
    {
        stale += restoredAgain[i] != restored[i] ? 1 : 0;
        asSet += std::abs (restored[i] - setBeforeSaving[i]) <= 0.1f ? 1 : 0;
        if (std::abs (restored[i] - savedValues[i]) > 0.1f && ++wrong == 1)
            first << (int) i << " " << params[(int) i]->getName (64) << ": " << restored[i] << " saved " << savedValues[i];
    }
    EXPECT_EQ (stale, 0);
    // Values the engine holds otherwise than the host set them (a waveform past the wavebank's, a step with
    // nothing behind it) reach a VST3 host only as the plug-in's output of a later block, so what the framework's
    // VST3 host reads right after a save may still be what it set; the VST2 host reads the plug-in's own.
    if (GetParam() == ShellHost::Format::vst2)
        EXPECT_EQ (wrong, 0) << first;
    EXPECT_GT (asSet, 400) << "the parameters the programs use hold what the host set before saving";

    // The values the engine plays are the ones the host reads: the state read back is the one restored.
    juce::MemoryBlock again;
    plugin->getStateInformation (again);
    EXPECT_EQ (again, saved);
}

TEST_P (ShellHostView, AProgramPickedByItsIndexIsTheOnePlayed)
{
    RealEngineFolder folder;
    auto plugin = folder.load (GetParam());
    ASSERT_NE (plugin, nullptr);

    for (int program : { 5, 33, 64, 127, 0 })
    {
        plugin->setCurrentProgram (program);
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*plugin, blockSize, 0.0f);
                                                    return plugin->getCurrentProgram() == program; }, generousMs))
            << program << ": " << plugin->getCurrentProgram();
    }
}

TEST_P (ShellHostView, AnExportStartedAsTheProjectOpensHasEveryNote)
{
    RealEngineFolder folder;
    juce::MemoryBlock project;
    {
        // A project of the second program, saved by one instance.
        auto first = folder.load (GetParam());
        ASSERT_NE (first, nullptr);
        first->setCurrentProgram (1);
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*first, blockSize, 0.0f);
                                                    return first->getCurrentProgram() == 1; }, generousMs));
        first->getStateInformation (project);
        ASSERT_GT (project.getSize(), (size_t) 100000);
    }

    // Opened and exported at once, as a batch render does.
    auto atOnce = folder.load (GetParam(), true);
    ASSERT_NE (atOnce, nullptr);
    atOnce->setStateInformation (project.getData(), (int) project.getSize());
    const auto exported = renderChord (*atOnce);
    atOnce.reset();

    // The same export after a wait.
    auto waited = folder.load (GetParam(), true);
    ASSERT_NE (waited, nullptr);
    waited->setStateInformation (project.getData(), (int) project.getSize());
    for (int i = 0; i < 200; ++i)
        ShellHost::process (*waited, blockSize, 0.0f);
    ShellTestSetup::pump (1000);
    const auto reference = renderChord (*waited);

    double firstBlockPeak = 0.0;
    for (int i = 0; i < blockSize; ++i)
        firstBlockPeak = juce::jmax (firstBlockPeak, (double) std::abs (exported[(size_t) i]));
    EXPECT_GT (firstBlockPeak, 1.0e-3) << "the first block has the first notes";
    EXPECT_LT (differenceDb (exported, reference), -90.0);
}

INSTANTIATE_TEST_SUITE_P (Formats, ShellHostView, ::testing::Values (ShellHost::Format::vst3, ShellHost::Format::vst2),
                          [] (const auto& info) { return info.param == ShellHost::Format::vst3 ? "VST3" : "VST2"; });

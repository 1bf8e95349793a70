/*
 * Runs the bridge's in-process plug-in host against a VST2 reverb and a VST3 probe, and checks
 * loading, processing, reloading, oversampling and the program and bank files. The probe puts out
 * a constant level that depends on its sample rate (probeLevel), so a single output sample tells
 * which rate the plug-in really runs at. Parameters and programs are reached through withPlugin,
 * and what the test wants from them is copied out of its callback. Where a plug-in is loaded,
 * configure comes before load, since it sets the wanted uid, the rate and the listener.
 */
#include "bridge/app/BridgeFxFiles.h"
#include "bridge/app/BridgePluginHost.h"
#include "BridgeTestPlugins.h"
#include "platform/MUserMessages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

using namespace BridgeTestPlugins;

namespace
{
    // Collects the indices of changed parameters. The array has its own lock because the test may
    // poll it while a report is still being added.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override   { indices.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int, juce::CriticalSection> indices;
    };

    // Sends one silent block, so whatever comes back is the plug-in's own signal. The last sample
    // is read because a filter has had the longest time to settle there, and the last channel
    // because it is the one that would stay silent if only the first were served.
    float lastSample (BridgePluginHost& host, int channels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        host.process (buffer, midi);
        return buffer.getSample (channels - 1, numSamples - 1);
    }

    // Parameter values lie between 0 and 1, so a result of -1 means that the callback did not run.
    float parameter (BridgePluginHost& host, int index)
    {
        float v = -1;
        host.withPlugin ([&] (juce::AudioPluginInstance& p) { v = p.getParameters()[index]->getValue(); });
        return v;
    }

    // JUCE's setValue does not itself tell the listeners, unlike setValueNotifyingHost; the test's
    // own change is not announced as one made by the plug-in.
    void setParameter (BridgePluginHost& host, int index, float value)
    {
        host.withPlugin ([&] (juce::AudioPluginInstance& p) { p.getParameters()[index]->setValue (value); });
    }
}

TEST (BridgePluginHost, LoadsTheRequestedTypeOrFallsBackToThePath)
{
    struct Case { const char* what; juce::String path; int uid; bool loads; };
    // Uid 12345 matches neither plug-in. The VST2 row still loads, from the path alone, while the
    // VST3 row must be refused.
    const Case cases[] {
        { "VST2 by uid", reverbPath(), reverbUid, true },
        { "VST2 with no matching uid", reverbPath(), 12345, true },
        { "VST3 by uid", probePath(), probeUid(), true },
        { "VST3 with no matching uid", probePath(), 12345, false },
        { "missing file", "/nonexistent/plug-in.so", reverbUid, false },
    };

    for (const auto& c : cases)
    {
        juce::StringArray shown;
        MUserMessages::setPresenter ([&] (const juce::String& title, const juce::String&, MUserMessages::Icon) { shown.add (title); });

        BridgePluginHost host;
        host.configure (c.uid, 44100.0, nullptr, nullptr);
        EXPECT_EQ (host.load (c.path), c.loads) << c.what;
        EXPECT_EQ (host.isLoaded(), c.loads) << c.what;
        // The path is remembered after a failed load too.
        EXPECT_EQ (host.getLastPath(), c.path);

        // Messages are posted rather than shown at once; comparing before they are delivered would
        // find the list empty even for a failed load.
        ASSERT_TRUE (deliverPostedMessages());
        if (c.loads)
            EXPECT_TRUE (shown.isEmpty()) << c.what;
        else
            EXPECT_EQ (shown, juce::StringArray ("Error Loading Plugin\n" + c.path)) << c.what;

        // The presenter holds a reference to shown, which ends with this pass of the loop, so it
        // is taken out first.
        MUserMessages::setPresenter ({});
    }
}

TEST (BridgePluginHost, ProbeRunsAtTheHostRateAndFollowsPrepare)
{
    BridgePluginHost host;
    host.configure (probeUid(), 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (probePath()));
    EXPECT_FLOAT_EQ (lastSample (host, 2, 64), probeLevel (44100.0));

    // Prepared after loading: the level must follow to that of 48000 Hz without the test loading
    // the plug-in again.
    host.prepare (48000.0, 256);
    EXPECT_FLOAT_EQ (lastSample (host, 2, 256), probeLevel (48000.0));

    // A rate no host uses is not passed on.
    host.prepare (0.0, 256);
    // NaN is tried besides 0 because every ordered comparison with it is false: a check written as
    // rate <= 0 would let it through.
    host.prepare (std::numeric_limits<double>::quiet_NaN(), 256);
    EXPECT_EQ (host.getSampleRate(), 48000.0);
}

TEST (BridgePluginHost, PlugInWithMoreChannelsThanTheBlockGetsAWorkBuffer)
{
    BridgePluginHost host;
    host.configure (probeUid(), 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (probePath()));

    // The block has one channel, fewer than the probe uses, and must still come back with the
    // probe's level.
    EXPECT_FLOAT_EQ (lastSample (host, 1, 32), probeLevel (44100.0));
}

TEST (BridgePluginHost, NothingLoadedGivesTheAudioBack)
{
    BridgePluginHost host;
    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    // The only sample that is not 0, so a cleared buffer would show.
    buffer.setSample (1, 3, 0.5f);
    juce::MidiBuffer midi;
    host.process (buffer, midi);
    EXPECT_EQ (buffer.getSample (1, 3), 0.5f);
}

TEST (BridgePluginHost, ReloadKeepsStateAndProgramAndReportsParameterChanges)
{
    Recorder recorder;
    BridgePluginHost host;
    host.configure (probeUid(), 44100.0, nullptr, &recorder);
    ASSERT_TRUE (host.load (probePath()));

    setParameter (host, 0, 0.25f);
    host.withPlugin ([] (juce::AudioPluginInstance& p) { p.setCurrentProgram (17); });

    // Factor 1 leaves the rate as it was, so this tests the reload alone: the value 0.25 and
    // program 17 have to be carried over.
    ASSERT_TRUE (host.reloadAtFactor (1.0));
    EXPECT_NEAR (parameter (host, 0), 0.25f, 1e-6);
    int program = -1;
    host.withPlugin ([&] (juce::AudioPluginInstance& p) { program = p.getCurrentProgram(); });
    EXPECT_EQ (program, 17);

    // The probe sets its parameter on a note-on: the reloaded plug-in still reports to the listener.
    recorder.indices.clear();
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    host.process (buffer, midi);
    // The report may come in after process has returned, so it is waited for. The list was emptied
    // before the note, which keeps earlier reports from passing for this one.
    EXPECT_TRUE (waitFor ([&] { return recorder.indices.contains (0); }));
}

TEST (BridgeFxFiles, ProgramAndBankFilesLoadBackThroughEitherItem)
{
    TempFolder folder;
    BridgePluginHost host;
    host.configure (reverbUid, 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (reverbPath()));

    for (bool bank : { false, true })
    {
        const auto file = folder / (bank ? "saved.fxb" : "saved.fxp");
        // The two passes save different values, 0.25 for the program and 0.75 for the bank. The
        // parameter then moves to 0.5, so only a load that really took effect brings the saved
        // value back. load is not told which kind of file it gets.
        setParameter (host, 0, bank ? 0.75f : 0.25f);
        bool saved = false;
        host.withPlugin ([&] (juce::AudioPluginInstance& p) { saved = BridgeFxFiles::save (p, file, bank); });
        ASSERT_TRUE (saved) << bank;

        juce::MemoryBlock magic;
        ASSERT_TRUE (file.loadFileAsData (magic));
        // An fx file starts with a four-byte chunk mark and a four-byte size; the mark for its
        // kind follows at offset 8, so reading it needs 12 bytes. FxCk and FxBk are the forms that
        // list plain parameter values.
        ASSERT_GT (magic.getSize(), 12u);
        EXPECT_EQ (juce::String ((const char*) magic.getData() + 8, 4), bank ? "FxBk" : "FxCk") << bank;

        setParameter (host, 0, 0.5f);
        bool loaded = false;
        host.withPlugin ([&] (juce::AudioPluginInstance& p) { loaded = BridgeFxFiles::load (p, file); });
        EXPECT_TRUE (loaded) << bank;
        EXPECT_NEAR (parameter (host, 0), bank ? 0.75f : 0.25f, 1e-4) << bank;
    }
}

TEST (BridgeFxFiles, FailedSaveKeepsTheOldFileAndBadFilesAreRefused)
{
    TempFolder folder;
    const auto file = folder / "kept.fxp";
    ASSERT_TRUE (file.replaceWithText ("old content"));

    BridgePluginHost host;
    host.configure (probeUid(), 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (probePath()));   // a VST3: no bank or program image

    host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        EXPECT_FALSE (BridgeFxFiles::save (p, file, false));
        EXPECT_FALSE (BridgeFxFiles::load (p, file));
    });
    EXPECT_EQ (file.loadFileAsString(), "old content");

    BridgePluginHost reverb;
    reverb.configure (reverbUid, 44100.0, nullptr, nullptr);
    ASSERT_TRUE (reverb.load (reverbPath()));
    setParameter (reverb, 0, 0.3f);
    reverb.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // The first file exists but holds plain text, the second does not exist. Both loads must
        // fail and leave the parameter at 0.3.
        EXPECT_FALSE (BridgeFxFiles::load (p, file));
        EXPECT_FALSE (BridgeFxFiles::load (p, folder / "missing.fxb"));
    });
    EXPECT_NEAR (parameter (reverb, 0), 0.3f, 1e-4);
    // Only kept.fxp may be there: the failed save leaves no partial file behind and the failed
    // load does not create missing.fxb.
    EXPECT_EQ (juce::File (folder.get()).getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (BridgePluginHost, OversamplingRunsThePlugInAtTheRaisedRate)
{
    BridgePluginHost host;
    host.configure (probeUid(), 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (probePath()));

    // The probe's constant output passes the low-pass (gain 1) once it has settled.
    for (double factor : { 2.0, 4.0, 12.0, 1.0 })
    {
        ASSERT_TRUE (host.reloadAtFactor (factor));
        EXPECT_EQ (host.getOversamplingFactor(), factor);
        // At factor 12 the probe has to see 529200 Hz. The closing factor 1 shows that
        // oversampling can be taken back. The block is long so that the filter settles, and the
        // tolerance allows for its rounding.
        EXPECT_NEAR (lastSample (host, 2, 2048), probeLevel (44100.0 * factor), 1e-5) << factor;
    }
}

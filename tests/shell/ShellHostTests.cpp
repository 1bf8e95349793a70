// The built shell loaded by a host through the framework's VST3 and VST2 hosting, with the test engine
// (whose log shows what the shell sent, and whose output is 0.5 x input + parameter 0 + 0.125 per note).
#include "ShellTestEngine.h"
#include "tests/support/RawVstHost.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <thread>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 4096;
    // Deadlines for conditions, not timings: a loaded machine may take long to start an engine or to pass
    // the thousands of name requests of a refresh.
    constexpr int namesTimeOutMs = 60000;

    /** Records what the host hears from one parameter. */
    struct ParameterRecorder : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override   { const juce::SpinLock::ScopedLockType l (lock); events.add ("set " + juce::String (v)); }
        void parameterGestureChanged (int, bool starting) override { const juce::SpinLock::ScopedLockType l (lock); events.add (starting ? "begin" : "end"); }
        juce::StringArray get() { const juce::SpinLock::ScopedLockType l (lock); return events; }

        juce::SpinLock lock;
        juce::StringArray events;
    };

    class ShellWithTestEngine : public ::testing::TestWithParam<ShellHost::Format>
    {
    protected:
        ShellTestSetup setup { { testEngine } };
        std::unique_ptr<juce::AudioPluginInstance> shell;

        void SetUp() override
        {
            juce::String error;
            shell = ShellHost::load (GetParam(), rate, maxBlock, error);
            ASSERT_NE (shell, nullptr) << error;
        }

        void TearDown() override
        {
            if (shell != nullptr)
                shell->releaseResources();
            shell.reset();
        }

        /** Linked: a block comes back processed (0.5 x input, with parameter 0 at its value). */
        bool waitForLink (float parameter0 = 0.0f)
        {
            return ShellTestSetup::waitFor ([&] { return ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.1f + parameter0); },
                                            linkTimeOutMs);
        }

        bool processUntil (const std::function<bool()>& condition, int timeOutMs = namesTimeOutMs)
        {
            return ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, 64, 0.2f); return condition(); }, timeOutMs);
        }

        std::unique_ptr<juce::AudioPluginInstance> loadAnother()
        {
            juce::String error;
            auto p = ShellHost::load (GetParam(), rate, maxBlock, error);
            EXPECT_NE (p, nullptr) << error;
            return p;
        }
    };
}

TEST_P (ShellWithTestEngine, BlocksMidiAndParametersMakeTheRoundTrip)
{
    // VST2 shows exactly the 6000 forwarding parameters; the VST3 wrapper adds its MIDI-controller, program
    // and bypass parameters after them.
    if (GetParam() == ShellHost::Format::vst2)
        EXPECT_EQ (shell->getParameters().size(), 6000);
    else
        EXPECT_GT (shell->getParameters().size(), 6000);

    ASSERT_TRUE (waitForLink());
    auto* last = shell->getParameters()[5999];
    EXPECT_TRUE (processUntil ([&] { return last->getName (64).startsWith ("Engine P5999"); })) << last->getName (64);
    EXPECT_TRUE (setup.logHas ("prepare 48000 4096"));
    EXPECT_FALSE (setup.logHas ("setState") || setup.logHas ("upload"));   // nothing cached yet, nothing uploaded

    // Each block below must come back processed: rendered offline, it waits for its reply. (In real time a
    // reply later than the block's own duration leaves the block silent, which a loaded machine can cause.)
    shell->setNonRealtime (true);

    for (int n : { 32, 64, 128, 512, 4096 })
    {
        auto out = ShellHost::process (*shell, n, 0.2f);
        EXPECT_TRUE (ShellHost::allEqual (out, 0.1f)) << n;
        EXPECT_TRUE (setup.logHas ("block " + juce::String (n) + " 2")) << n;
    }

    // A host-side parameter change reaches the engine.
    shell->getParameters()[0]->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (processUntil ([&] { return ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.35f); }));
    EXPECT_TRUE (setup.logHas ("block 64 2 change 0=0.25"));

    // MIDI travels without the selection and channel-mode controllers.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 1), 2);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 121, 0), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 40);
    auto out = ShellHost::process (*shell, 64, 0.2f, midi);
    EXPECT_TRUE (ShellHost::allEqual (out, 0.35f + 0.25f));

    auto lines = setup.logLines();
    auto midiLine = lines[lines.size() - 1];
    for (auto& l : lines)
        if (l.contains ("midi@0 90 3c 64"))
            midiLine = l;
    // (VST3 carries controllers as parameter changes: the host's VST3 side moves them to the block start.)
    EXPECT_TRUE (midiLine.contains ("midi@0 90 3c 64")) << midiLine;
    EXPECT_TRUE (midiLine.contains ("b0 7 64")) << midiLine;
    EXPECT_TRUE (midiLine.contains ("midi@40 90 40 64")) << midiLine;
    EXPECT_FALSE (midiLine.contains ("b0 63"));
    EXPECT_FALSE (midiLine.contains ("b0 79"));
}

TEST_P (ShellWithTestEngine, EngineChangesReachTheHostAsGesturesAndAreNotSentBack)
{
    ASSERT_TRUE (waitForLink());
    const int linkedPid = setup.lastEnginePid();

    ParameterRecorder recorder;
    auto* p2 = shell->getParameters()[2];
    p2->addListener (&recorder);

    // The test engine answers a change of parameter 1 with {2: half of it} and {7000: 0.75}.
    shell->getParameters()[1]->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (processUntil ([&] { return setup.logHas ("block 64 2 change 1=0.5"); }));

    // The framework's VST3 hosting passes a plug-in's output parameter changes back to the plug-in's
    // controller only, never to its own parameter objects: the host side can be watched through VST2.
    if (GetParam() == ShellHost::Format::vst2)
    {
        EXPECT_TRUE (processUntil ([&] { return std::abs (p2->getValue() - 0.25f) < 1.0e-6f; })) << p2->getValue();
        ShellTestSetup::waitFor ([&] { return recorder.get().contains ("end"); }, 2000);

        const auto heard = recorder.get();
        EXPECT_EQ (heard.joinIntoString (", "), "begin, set 0.25, end");
    }
    p2->removeListener (&recorder);

    for (int i = 0; i < 5; ++i)
        ShellHost::process (*shell, 64, 0.2f);
    EXPECT_TRUE (setup.logHas ("block 64 2 change 1=0.5"));
    EXPECT_FALSE (setup.engineLog.loadFileAsString().contains ("change 2=")) << "echoed back to the engine";
    // The link survived 7000: blocks come back processed (a block whose reply was late is silent) from the
    // engine that was started first.
    EXPECT_TRUE (processUntil ([&] { return ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.1f); }));
    EXPECT_EQ (setup.lastEnginePid(), linkedPid);
}

TEST_P (ShellWithTestEngine, ProgramCommandsReachTheEngine)
{
    ASSERT_TRUE (waitForLink());

    shell->setCurrentProgram (5);
    EXPECT_TRUE (processUntil ([&] { return setup.logHas ("program 5"); }));
}

TEST_P (ShellWithTestEngine, AStateSetAsAProjectOpensReachesItsEngineOnceOnTheControlPipe)
{
    // A project saved with one instance (the test engine's state is "TESTSTATE") and opened with another.
    ASSERT_TRUE (waitForLink());
    juce::MemoryBlock project;
    shell->getStateInformation (project);
    ASSERT_GT (project.getSize(), (size_t) 0);
    shell.reset();

    // The new instance's engine is up when its creation returns: the state goes at once, on the control pipe,
    // and has been taken (the snapshot after it is answered) when the call returns. Never the audio thread.
    shell = loadAnother();
    ASSERT_NE (shell, nullptr);
    const int snapshotsBefore = setup.countLines ("snapshot");
    shell->setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_EQ (setup.countLines ("setState 9 TESTSTATE"), 1);
    EXPECT_GT (setup.countLines ("snapshot"), snapshotsBefore);

    ASSERT_TRUE (waitForLink());
    for (int i = 0; i < 10; ++i)
        ShellHost::process (*shell, 64, 0.2f);
    EXPECT_EQ (setup.countLines ("setState 9 TESTSTATE"), 1) << "not uploaded again";
    EXPECT_FALSE (setup.logHas ("upload"));
}

TEST_P (ShellWithTestEngine, KilledEngineGivesSilenceThenRestartsWithTheCachedState)
{
    ASSERT_TRUE (waitForLink());
    ASSERT_FALSE (setup.logHas ("setState"));

    // The host saves: the engine's answer ("TESTSTATE") is cached.
    juce::MemoryBlock saved;
    shell->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), (size_t) 0);

    // A host's scan of the plug-in file makes an instance too, which starts an engine of its own.
    const int startsBefore = setup.countLines ("start ");
    const int pid = setup.lastEnginePid();
    ASSERT_GT (pid, 0);
    ASSERT_EQ (::kill (pid, SIGKILL), 0);
    juce::Thread::sleep (20);

    // Silence, never the host's own input.
    EXPECT_TRUE (ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.0f));

    // A project saved meanwhile still gets the state.
    juce::MemoryBlock savedWhileDown;
    shell->getStateInformation (savedWhileDown);
    EXPECT_EQ (savedWhileDown, saved);

    const auto killedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] {
        return setup.countLines ("start ") == startsBefore + 1 && ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.1f);
    }, linkTimeOutMs));
    // How long the restart took is recorded, not judged: a loaded machine may take long.
    RecordProperty ("restartMs", (int) (juce::Time::getMillisecondCounter() - killedAt));

    // The upload has no reply: blocks may pass before the engine has read it and logged it.
    ShellTestSetup::waitFor ([&] { return setup.countLines ("setState 9 TESTSTATE") >= 1; }, linkTimeOutMs);
    EXPECT_EQ (setup.countLines ("setState 9 TESTSTATE"), 1);
}

TEST_P (ShellWithTestEngine, APreparationIsDoneInTheEngineWhenTheHostsPrepareReturns)
{
    ASSERT_TRUE (waitForLink());

    // An engine that prepares for longer than a block lasts: the host's prepare waits for it, so that the first
    // block the host plays next (a note at once) is not left without its reply.
    ScopedEnv slowPrepare ("MIRVO_TEST_ENGINE_PREPARE_MS", "300");
    const int before = setup.countLines ("prepare ");
    auto second = loadAnother();
    ASSERT_NE (second, nullptr);
    EXPECT_GT (setup.countLines ("prepare "), before) << "logged only once the engine's preparation was done";
    second->releaseResources();
}

TEST_P (ShellWithTestEngine, DisplayChangeRefreshesNamesFromTheEngine)
{
    ASSERT_TRUE (waitForLink());
    auto* p0 = shell->getParameters()[0];
    ASSERT_TRUE (processUntil ([&] { return p0->getName (64).startsWith ("Engine P0"); })) << p0->getName (64);

    struct InfoListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.parameterInfoChanged)
                ++infoChanges;
        }
        std::atomic<int> infoChanges { 0 };
    } info;
    ParameterRecorder recorder;
    auto* p6 = shell->getParameters()[6];
    shell->addListener (&info);
    p6->addListener (&recorder);

    // A change of parameter 3 makes the test engine rename its parameters and programs, move parameter 6
    // (as an edit in its own editor would) and raise the display flag. The host is told through its
    // format's notifications: the VST3 host reads program names again only when told the list changed.
    shell->getParameters()[3]->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (processUntil ([&] { return p0->getName (64).startsWith ("Engine P0 v1"); })) << p0->getName (64);
    EXPECT_TRUE (processUntil ([&] { return shell->getProgramName (0) == "Program 0 v1"; })) << shell->getProgramName (0);
    EXPECT_TRUE (processUntil ([&] { return recorder.get().contains ("set 0.375"); })) << recorder.get().joinIntoString (",");
    EXPECT_FLOAT_EQ (p6->getValue(), 0.375f);
    EXPECT_TRUE (processUntil ([&] { return info.infoChanges.load() > 0; }));

    p6->removeListener (&recorder);
    shell->removeListener (&info);
}

TEST_P (ShellWithTestEngine, AHostSeesTheEnginesNamesValuesProgramsLatencyAndOneStereoPairAfterTheLink)
{
    // What the host's scan records and what the loaded instance offers: one stereo input and one stereo output.
    juce::AudioPluginFormatManager manager;
    const auto type = ShellHost::describe (GetParam(), manager);
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->numInputChannels, 2);
    EXPECT_EQ (type->numOutputChannels, 2);
    EXPECT_EQ (shell->getBusCount (true), 1);
    EXPECT_EQ (shell->getBusCount (false), 1);
    EXPECT_EQ (shell->getChannelCountOfBus (false, 0), 2);

    // The zone limiters' look-ahead, before the link already, and again at a new sample rate (a VST3 host
    // hears of it on its message thread).
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return shell->getLatencySamples() == 60; }, 5000)) << shell->getLatencySamples();

    // The engine is up when the host's creation of the plug-in returns, so what the host reads first is the
    // engine's: names, values (the test engine's parameter 5 is 0.625) and the programs that exist, no more.
    auto* p5 = shell->getParameters()[5];
    EXPECT_EQ (p5->getName (64), "Engine P5");
    EXPECT_EQ (p5->getValue(), 0.625f);
    EXPECT_EQ (shell->getNumPrograms(), 128);
    EXPECT_EQ (shell->getProgramName (0), "Program 0");
    EXPECT_EQ (shell->getProgramName (127), "Program 127");
    EXPECT_EQ (shell->getParameters()[4]->getValue(), 0.0f);

    // A program picked by the host is the one played, and its values are the host's when the call returns
    // (0.625 + 3 / 400): one snapshot, no more.
    ASSERT_TRUE (waitForLink());
    const int snapshotsBefore = setup.countLines ("snapshot");
    shell->setCurrentProgram (3);
    EXPECT_TRUE (processUntil ([&] { return std::abs (p5->getValue() - 0.6325f) < 1.0e-6f; }, linkTimeOutMs))
        << p5->getValue();
    EXPECT_EQ (shell->getCurrentProgram(), 3);
    EXPECT_GE (setup.countLines ("snapshot 3"), 1);
    EXPECT_LE (setup.countLines ("snapshot") - snapshotsBefore, 3) << "a program change costs a snapshot, not thousands of requests";
    EXPECT_FALSE (setup.logHas ("programName")) << "program names come with the snapshot";
    EXPECT_TRUE (setup.logHas ("program 3"));

    shell->releaseResources();
    shell->setRateAndBufferSizeDetails (96000.0, 512);
    shell->prepareToPlay (96000.0, 512);
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return shell->getLatencySamples() == 120; }, 5000)) << shell->getLatencySamples();
}

TEST_P (ShellWithTestEngine, TheProgramReadBackRightAfterSettingItIsTheOneSet)
{
    ASSERT_TRUE (waitForLink());

    // The engine applies each program at its next block: a read in between still finds the previous one there.
    for (int program = 1; program <= 26; ++program)
    {
        shell->setCurrentProgram (program);
        EXPECT_EQ (shell->getCurrentProgram(), program);
        if (program % 3 == 0)
            ShellHost::process (*shell, 64, 0.2f);
    }

    // Once the engine plays it, its own answer is the one reported.
    EXPECT_TRUE (processUntil ([&] { return setup.logHas ("program 26"); }));
    for (int i = 0; i < 3; ++i)
        ShellHost::process (*shell, 64, 0.2f);
    EXPECT_EQ (shell->getCurrentProgram(), 26);
}

TEST_P (ShellWithTestEngine, AnOfflineRenderRightAfterAProjectOpensHasSound)
{
    // A project reopened and exported at once: the host sets the state and renders offline, faster than
    // real time, on a thread of its own, while the engine is still to start.
    // The project was saved with an engine whose state is "PROJECT".
    shell.reset();
    juce::MemoryBlock project;
    {
        ScopedEnv engineState ("MIRVO_TEST_ENGINE_STATE", "PROJECT");
        shell = loadAnother();
        ASSERT_NE (shell, nullptr);
        ASSERT_TRUE (waitForLink());
        shell->getStateInformation (project);
        shell.reset();
    }

    shell = loadAnother();
    ASSERT_NE (shell, nullptr);
    shell->setStateInformation (project.getData(), (int) project.getSize());
    shell->setNonRealtime (true);

    std::vector<bool> sounded;
    std::atomic<bool> done { false };
    std::thread render ([&]
    {
        for (int i = 0; i < 4; ++i)
            sounded.push_back (ShellHost::allEqual (ShellHost::process (*shell, 512, 0.2f), 0.1f));
        done = true;
    });
    ShellTestSetup::waitFor ([&] { return done.load(); }, 300000);
    render.join();

    ASSERT_EQ (sounded.size(), (size_t) 4);
    for (size_t i = 0; i < sounded.size(); ++i)
        EXPECT_TRUE (sounded[i]) << "block " << i << " of the export";
    // The upload has no reply: the blocks may pass before the engine has logged it.
    ShellTestSetup::waitFor ([&] { return setup.countLines ("setState 7 PROJECT") >= 1; }, linkTimeOutMs);
    EXPECT_EQ (setup.countLines ("setState 7 PROJECT"), 1);
}

TEST_P (ShellWithTestEngine, AnOfflineRenderBegunAfterPlayingWaitsForALateReply)
{
    // The host plays in real time, then turns to an offline render without preparing the plug-in again (a
    // VST2 plug-in learns of that only by asking its host). The engine answers the first block of negative
    // input 1.5 s late: offline, that block still waits for its reply and sounds.
    shell.reset();
    ScopedEnv fault ("MIRVO_TEST_ENGINE_FAULT", "late:1500");
    shell = loadAnother();
    ASSERT_NE (shell, nullptr);

    // (With a fault set, the engine's second channel counts blocks: only the first carries the sound.)
    const auto firstChannelIs = [] (const juce::AudioBuffer<float>& b, float value)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i) - value) > 1.0e-6f)
                return false;
        return true;
    };
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return firstChannelIs (ShellHost::process (*shell, 64, 0.2f), 0.1f); },
                                          linkTimeOutMs));

    shell->setNonRealtime (true);
    EXPECT_TRUE (firstChannelIs (ShellHost::process (*shell, 64, -0.2f), -0.1f));
    EXPECT_TRUE (firstChannelIs (ShellHost::process (*shell, 64, 0.2f), 0.1f));
}

INSTANTIATE_TEST_SUITE_P (Formats, ShellWithTestEngine,
                          ::testing::Values (ShellHost::Format::vst3, ShellHost::Format::vst2),
                          [] (const auto& info) { return info.param == ShellHost::Format::vst3 ? "VST3" : "VST2"; });

TEST (ShellVst2Effect, OffersOneStereoPairAndTheLimitersDelayAsAnyHostReadsThem)
{
    // What a host that reads the effect record alone sees (the framework's own hosting adds its own layout).
    ShellTestSetup setup ({ testEngine });
    RawVstHost host (MIRVO_SHELL_VST2_PATH, 48000.0, 512);
    ASSERT_TRUE (host.loaded());
    host.dispatch (effOpen);
    EXPECT_EQ (host.effect->numInputs, 2);
    EXPECT_EQ (host.effect->numOutputs, 2);

    host.dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch (effSetBlockSize, 0, 512);
    host.dispatch (effMainsChanged, 0, 1);
    EXPECT_EQ (host.effect->initialDelay, 60);
    host.dispatch (effMainsChanged, 0, 0);
    host.dispatch (effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch (effMainsChanged, 0, 1);
    EXPECT_EQ (host.effect->initialDelay, 55);
    host.dispatch (effMainsChanged, 0, 0);
}

TEST (ShellUnderEngineKills, AHundredKillsAtRandomMomentsEachRecoverAndTheHostSetStateIsStillReturned)
{
    ShellTestSetup setup { { testEngine } };

    // A project state whose engine state differs from what a fresh test engine holds.
    juce::MemoryBlock project;
    {
        ScopedEnv engineState ("MIRVO_TEST_ENGINE_STATE", "HOSTSTATE");
        juce::String error;
        auto first = ShellHost::load (ShellHost::Format::vst3, rate, 512, error);
        ASSERT_NE (first, nullptr) << error;
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return ShellHost::allEqual (ShellHost::process (*first, 64, 0.2f), 0.1f); }, linkTimeOutMs));
        first->getStateInformation (project);
        first->releaseResources();
    }

    juce::String error;
    auto shell = ShellHost::load (ShellHost::Format::vst3, rate, 512, error);
    ASSERT_NE (shell, nullptr) << error;
    shell->setStateInformation (project.getData(), (int) project.getSize());
    auto linked = [&] { return ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.1f); };
    ASSERT_TRUE (ShellTestSetup::waitFor (linked, linkTimeOutMs));

    // Each engine is killed 0 to 250 ms after it started: during its start-up, its handshake or its first
    // blocks. Every kill is followed by a new engine.
    juce::Random random (1234);
    int lastPid = 0;
    for (int kill = 0; kill < 100; ++kill)
    {
        int pid = 0;
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, 64, 0.2f);
                                                     pid = setup.lastEnginePid(); return pid > 0 && pid != lastPid; },
                                              linkTimeOutMs)) << "no engine after kill " << kill;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) random.nextInt (250);
        while (juce::Time::getMillisecondCounter() < end)
            ShellHost::process (*shell, 64, 0.2f);
        ::kill (pid, SIGKILL);
        lastPid = pid;
    }

    ASSERT_TRUE (ShellTestSetup::waitFor (linked, linkTimeOutMs));

    // Uploads stopped after five quick restarts, but the host still gets the state it set.
    juce::MemoryBlock saved;
    shell->getStateInformation (saved);
    EXPECT_EQ (saved, project);
    shell->releaseResources();
}

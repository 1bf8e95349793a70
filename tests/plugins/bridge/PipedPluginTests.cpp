// The proxy format and instance against a stand-in bridge program (FakeBridge.cpp) in a data folder of
// the test's own: launch and handshake, blocks with their parameter changes, MIDI and preparation, every
// operation that becomes a command, the pseudo-parameters, state kept across a crash, and the failures.
#include "plugins/proxy/PipedPluginFormat.h"
#include "plugins/proxy/PipedPluginInstance.h"
#include "bridge/link/BridgeState.h"
#include "platform/MUserMessages.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SilentAudioProcessor.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>

// Drives PipedPluginFormat and PipedPluginInstance through JUCE's processor calls and checks what
// comes back from a separate bridge process. The fixture copies the bridge program into a
// temporary data folder and collects alerts as "title|text", and create() then makes an instance
// whose identifier selects how the bridge behaves. Tests set parameters, run a block and compare
// the buffer with a freshly built ramp, since processing overwrites its input. What happens
// outside the call, such as a crash being noticed, is polled with waitFor. Several status
// pseudo-parameters reset when read, so the order of those reads matters.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    /** Counts the parameter changes a processor hears of, with the thread they came on. */
    struct ChangeRecorder : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // The flag is written under the same lock as the entry, so once count() has seen a
            // change, onMessageThread is up to date for it too. It describes the latest change and
            // not the earlier ones.
            const juce::ScopedLock sl (lock);
            changes.add ({ index, value });
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int count() const   { const juce::ScopedLock sl (lock); return changes.size(); }

        juce::CriticalSection lock;
        juce::Array<std::pair<int, float>> changes;
        bool onMessageThread = false;
    };

    /** A notify target with parameters to hear of (a processor without any ignores index-based changes). */
    struct TargetProcessor : public SilentAudioProcessor
    {
        int getNumParameters() override   { return 4; }
    };

    // Owns the folders, the environment and the alert list for one test. Instances belong to the
    // test bodies, so they are destroyed before the fixture's folders go.
    class PipedPluginTest : public ::testing::Test
    {
    protected:
        PipedPluginTest()
        {
            bridgeFolder.createDirectory();
            // The 64-bit name that is tried first. The test of the second name deletes this copy
            // and installs the other.
            installBridge ("MirvoEngineBridge64_na");
            MUserMessages::setPresenter ([this] (const juce::String& title, const juce::String& text, MUserMessages::Icon)
            {
                messages.add (title + "|" + text);
            });
        }

        // The presenter set in the constructor captures this fixture, so it has to be replaced
        // before messages is destroyed, or a later alert would write into a dead object.
        ~PipedPluginTest() override   { MUserMessages::setPresenter ({}); }

        // Returns void because gtest's ASSERT macros return from the function they are in. A
        // failure here ends this helper but not its caller.
        void installBridge (const char* name)
        {
            const auto target = bridgeFolder.getChildFile (name);
            ASSERT_TRUE (juce::File (MIRVO_FAKE_BRIDGE).copyFileTo (target));
            target.setExecutePermission (true);
        }

        // Makes an instance for identifier, whose ending picks the 64-bit or 32-bit bridge and
        // whose file name picks the behaviour of the test bridge. With autoRestart, a dead bridge
        // is started again without being asked. The target, if given, hears the parameter changes
        // in place of the instance's own listeners and should outlive the instance.
        std::unique_ptr<PipedPluginInstance> create (const juce::String& identifier, bool autoRestart = false,
                                                     juce::AudioProcessor* target = nullptr)
        {
            // The format is a local, so the returned instance has to work after its format is
            // gone. The data folder is passed as text with a closing slash, and the bridge is
            // looked up in its "Bridge" folder.
            PipedPluginFormat format ("Piped", {}, dataFolder.getFullPathName() + "/", false, autoRestart, target);
            juce::PluginDescription d;
            d.fileOrIdentifier = identifier;
            d.uniqueId = 42;
            juce::String error;
            auto instance = format.createInstanceFromDescription (d, 44100.0, 512, error);
            // A bridge that fails to start is not reported here: creation still succeeds with an
            // empty error, and tests look at isBridgeRunning() or hasCrashed instead.
            EXPECT_TRUE (error.isEmpty());
            return std::unique_ptr<PipedPluginInstance> (dynamic_cast<PipedPluginInstance*> (instance.release()));
        }

        // A buffer whose samples tell channel and position: channel 1, sample 77 is 0.77 + 1 =
        // 1.77. The pattern repeats after 100 samples, so sample 39999 of channel 0 is 0.99.
        static juce::AudioBuffer<float> ramp (int channels, int samples)
        {
            juce::AudioBuffer<float> b (channels, samples);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    b.setSample (c, i, (float) (i % 100) * 0.01f + (float) c);
            return b;
        }

        static void killBridge (PipedPluginInstance& p)
        {
            // The pid must be positive: kill() with 0 would signal this process's own group, and
            // with -1 nearly every process of the user. SIGKILL cannot be caught, so the bridge
            // gets no chance to save or say goodbye.
            ASSERT_GT (p.getBridgePid(), 0);
            ::kill (p.getBridgePid(), SIGKILL);
            // Waits until the instance itself sees the bridge as gone, so callers can go on to
            // test the dead state.
            ASSERT_TRUE (waitFor ([&] { return ! p.isBridgeRunning(); }));
        }

        // Declared first because members are built in order and the paths below come from it. It
        // is also destroyed last, after the environment variable has been put back.
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        juce::File dataFolder { temp / "data" };
        juce::File bridgeFolder { dataFolder.getChildFile ("Bridge") };
        juce::StringArray messages;
        juce::MidiBuffer noMidi;
    };
}

TEST (PipedPluginFormat, DescriptionsAndPaths)
{
    PipedPluginFormat format ("Piped", {}, "/data/", false, false, nullptr);
    EXPECT_EQ (format.getName(), "Piped");
    EXPECT_FALSE (format.canScanForPlugins());
    EXPECT_TRUE (format.searchPathsForPlugins ({}, true, false).isEmpty());

    struct Case { const char* identifier; bool belongs; const char* path; bool is32; };
    // The ending decides membership and bitness by exact case, while the path drops the marks in
    // either case and wherever they stand: "/p/a.64bits.so.64bits" loses both and gives "/p/a.so".
    const Case cases[] = {
        { "/p/a.so.64bits", true, "/p/a.so", false },
        { "/p/a.so.32bits", true, "/p/a.so", true },
        { "/p/a.vst3.32BITS", false, "/p/a.vst3", false },   // other case: removed, but neither belongs nor 32-bit
        { "/p/a.so", false, "/p/a.so", false },
        { "/p/a.64bits.so.64bits", true, "/p/a.so", false },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (format.fileMightContainThisPluginType (c.identifier), c.belongs) << c.identifier;
        EXPECT_EQ (PipedPluginFormat::pluginPathOf (c.identifier), c.path) << c.identifier;
        EXPECT_EQ (PipedPluginFormat::isFor32Bits (c.identifier), c.is32) << c.identifier;
    }

    TempFolder temp;
    const auto plugin = temp / "p.so";
    plugin.replaceWithText ("x");
    juce::PluginDescription d;
    // The file on disk is "p.so", so these checks pass only if the format strips the ending before
    // it looks for the file.
    d.fileOrIdentifier = plugin.getFullPathName() + ".64bits";
    EXPECT_TRUE (format.doesPluginStillExist (d));
    // Rescanning depends on the stored time: equal to the file's own means up to date, while time
    // 0 differs and asks for a scan.
    d.lastFileModTime = plugin.getLastModificationTime();
    EXPECT_FALSE (format.pluginNeedsRescanning (d));
    d.lastFileModTime = juce::Time (0);
    EXPECT_TRUE (format.pluginNeedsRescanning (d));
    plugin.deleteFile();
    EXPECT_FALSE (format.doesPluginStillExist (d));
}

TEST_F (PipedPluginTest, LaunchTakesTheHandshake)
{
    auto p = create ("/plugins/effect.so.64bits");
    ASSERT_NE (p, nullptr);
    EXPECT_TRUE (p->isBridgeRunning());
    EXPECT_TRUE (p->hasEditor());
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    // The count comes from the handshake. Until one arrives it is a preset of 9999, as the failed
    // launch below shows.
    EXPECT_EQ (p->getNumParameters(), 2);
    EXPECT_EQ (p->getParameterName (1), "Mix");
    EXPECT_EQ (p->getParameterLabel (0), "dB");
    // One past the last parameter: an index out of range gives an empty name, as program -1 does
    // further down.
    EXPECT_EQ (p->getParameterName (2), "");
    EXPECT_EQ (p->getNumPrograms(), 2);
    // The two bytes are one UTF-8 letter, so this fails if the name is read byte by byte on its
    // way from the bridge.
    EXPECT_EQ (p->getProgramName (1), juce::String::fromUTF8 ("Zw\xc3\xb6lf"));
    EXPECT_EQ (p->getProgramName (-1), "");
    EXPECT_EQ (p->getName(), "");
    EXPECT_EQ (p->getInputChannelName (3), "Input");
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PipedPluginTest, ABridgeUnderItsSecondNameAndNoBridgeAtAll)
{
    // Only the plain name: the second try starts it.
    bridgeFolder.getChildFile ("MirvoEngineBridge64_na").deleteFile();
    installBridge ("MirvoEngineBridge64");
    auto p = create ("/plugins/effect.so.64bits");
    EXPECT_TRUE (p->isBridgeRunning());

    // No 32-bit bridge: the alert names the last path tried, and the instance stays silent.
    auto q = create ("/plugins/effect.so.32bits");
    // The alert may come after create() has returned, so it is waited for. The size is asserted
    // before messages[0] is read.
    ASSERT_TRUE (waitFor ([&] { return messages.size() == 1; }));
    EXPECT_EQ (messages[0], "Fatal Error!|Internal Error Loading The Bridge File\n"
                                + bridgeFolder.getChildFile ("MirvoEngineBridge32").getFullPathName());
    auto buffer = ramp (2, 64);
    q->processBlock (buffer, noMidi);
    EXPECT_EQ (buffer.getSample (1, 10), ramp (2, 64).getSample (1, 10));
    EXPECT_EQ (q->getParameter (0), 0.0f);
}

TEST_F (PipedPluginTest, BlocksCarryChangesMidiAndThePreparation)
{
    auto p = create ("/plugins/effect.so.64bits");
    ChangeRecorder heard;
    p->addListener (&heard);

    // Gain 1 is set before the block and applies to it: the output is the input doubled.
    p->setParameter (0, 1.0f);
    auto buffer = ramp (2, 256);
    p->processBlock (buffer, noMidi);
    // The bridge multiplies by 1 + parameter 0, so 1.77 becomes 3.54. Doubling is exact in
    // floating point, which allows a comparison without tolerance.
    EXPECT_EQ (buffer.getSample (1, 77), 2.0f * ramp (2, 256).getSample (1, 77));
    EXPECT_EQ (p->getParameter (0), 1.0f);

    // Without a target the plug-in's report reaches the instance's own listeners at once, on this thread.
    ASSERT_EQ (heard.count(), 1);
    EXPECT_EQ (heard.changes[0].first, 0);
    EXPECT_EQ (heard.changes[0].second, 1.0f);

    // A silent block after a prepare: the bridge saw the new rate, and the three MIDI events.
    p->prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> silent (2, 128);
    silent.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 3; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i, 0.5f), i * 10);
    p->processBlock (silent, midi);
    // clear() flags the buffer as silent, and JUCE skips work on buffers with that flag. It has to
    // be gone after the block, or later operations would treat the bridge's output as silence.
    EXPECT_FALSE (silent.hasBeenCleared());
    // For silent input the test bridge writes what it knows into the output: the sample rate in
    // the last sample, the number of MIDI events in the first.
    EXPECT_EQ (silent.getSample (0, 127), 48000.0f);
    EXPECT_EQ (silent.getSample (0, 0), 3.0f);

    // A block of no samples, then a block longer than one message: still in step.
    juce::AudioBuffer<float> empty (2, 0);
    // If the empty block left a reply unread or a request half sent, the long block after it would
    // get the wrong answer.
    p->processBlock (empty, noMidi);
    auto longBlock = ramp (2, 40000);
    p->processBlock (longBlock, noMidi);
    // The last sample shows that the end of the block made it through: 0.99 doubled is 1.98. The
    // gain is still 1 from the start of the test, so the prepare did not reset it.
    EXPECT_EQ (longBlock.getSample (0, 39999), 2.0f * ramp (2, 40000).getSample (0, 39999));
    EXPECT_EQ (longBlock.getSample (1, 100), 2.0f * ramp (2, 40000).getSample (1, 100));
    // heard was declared after p and is destroyed first, so it must be taken off before p could
    // call it.
    p->removeListener (&heard);
}

TEST_F (PipedPluginTest, ChangesForATargetArriveOnTheMessageThread)
{
    // Declared before p, so it is still alive while p is being destroyed.
    TargetProcessor target;
    ChangeRecorder heard;
    target.addListener (&heard);
    auto p = create ("/plugins/effect.so.64bits", false, &target);

    p->setParameter (1, 0.25f);
    auto buffer = ramp (2, 32);
    p->processBlock (buffer, noMidi);
    // Unlike the case without a target, the change need not have arrived when processBlock
    // returns, so it is polled for.
    ASSERT_TRUE (waitFor ([&] { return heard.count() == 1; }));
    EXPECT_EQ (heard.changes[0].first, 1);
    EXPECT_TRUE (heard.onMessageThread);
    target.removeListener (&heard);
}

TEST_F (PipedPluginTest, OperationsBecomeCommands)
{
    auto p = create ("/plugins/effect.so.64bits");

    p->setCurrentProgram (1);
    EXPECT_EQ (p->getCurrentProgram(), 1);
    // The text holds a two-byte UTF-8 character, and parameter 5 does not exist, which gives an
    // empty text.
    EXPECT_EQ (p->getParameterText (1), juce::String::fromUTF8 ("0.50 \xc2\xb5s"));
    EXPECT_EQ (p->getParameterText (5), "");
    // Although hasEditor() is true, no JUCE editor is made: the window lives in the bridge and is
    // opened through the openEditor pseudo-parameter.
    EXPECT_EQ (p->createEditor(), nullptr);

    struct Set { int index; float value; };
    // These indices are outside the plug-in's own parameters and carry plain values instead of 0
    // to 1, negative ones included.
    for (auto s : { Set { PipedPluginInstance::setWindowX, 123.0f }, Set { PipedPluginInstance::setWindowY, -40.0f },
                    Set { PipedPluginInstance::setOversampling, 4.0f } })
        p->setParameter (s.index, s.value);

    struct Get { int index; float expected; };
    // The order counts, since reading some of these performs an action: the editor is opened
    // before it is closed, and the close stores the state examined below. The last entry is an
    // unknown index, which reads as 0.
    const Get gets[] = {
        { PipedPluginInstance::windowX, 123.0f },
        { PipedPluginInstance::windowY, -40.0f },
        { PipedPluginInstance::windowWidth, 200.0f },
        { PipedPluginInstance::windowHeight, 200.0f },
        { PipedPluginInstance::windowHandle, 4660.0f },
        { PipedPluginInstance::openEditor, 1.0f },
        { PipedPluginInstance::saveProgramFile, 0.0f },
        { PipedPluginInstance::loadBankFile, 0.0f },
        { PipedPluginInstance::wasRestarted, 0.0f },
        { PipedPluginInstance::hasCrashed, 0.0f },
        { PipedPluginInstance::programNamesUpdated, 0.0f },
        { PipedPluginInstance::closeEditorAndKeepState, 0.0f },
        { -50, 0.0f },
    };
    for (auto& g : gets)
        EXPECT_EQ (p->getParameter (g.index), g.expected) << g.index;

    // The factor and the program travel in the bridge state; closing the editor kept that state.
    const auto state = BridgeState::accept (p->getCachedState().getData(), p->getCachedState().getSize());
    EXPECT_EQ (state.kind, BridgeState::Kind::versioned);
    EXPECT_EQ (state.oversamplingFactor, 4.0);
    EXPECT_EQ (state.currentProgram, 1);
}

TEST_F (PipedPluginTest, StateSurvivesTheBridge)
{
    // Outlives the first instance, so that the fresh one at the end has nothing but this blob to
    // restore from.
    juce::MemoryBlock saved;
    {
        auto p = create ("/plugins/effect.so.64bits");
        p->setParameter (1, 0.75f);
        auto buffer = ramp (2, 16);
        p->processBlock (buffer, noMidi);
        p->getStateInformation (saved);
        // Asking for the state also stores it in the instance, and that copy is what answers once
        // the bridge is dead.
        EXPECT_EQ (saved, p->getCachedState());

        // Dead bridge: the host still gets the last state, and the next tick marks the crash once.
        killBridge (*p);
        juce::MemoryBlock whileDead;
        p->getStateInformation (whileDead);
        EXPECT_EQ (whileDead, saved);
        // Reading the flag clears it, so the poll that sees 1 uses it up and the next read gives
        // 0.
        ASSERT_TRUE (waitFor ([&] { return p->getParameter (PipedPluginInstance::hasCrashed) == 1.0f; }));
        EXPECT_EQ (p->getParameter (PipedPluginInstance::hasCrashed), 0.0f);
        // With no bridge to ask, an ordinary parameter reads as 0 and not as its last value of
        // 0.75.
        EXPECT_EQ (p->getParameter (1), 0.0f);

        // An explicit relaunch hands the new bridge the cached state.
        EXPECT_EQ (p->getParameter (PipedPluginInstance::relaunch), 0.0f);
        EXPECT_TRUE (p->isBridgeRunning());
        EXPECT_EQ (p->getParameter (1), 0.75f);
        // wasRestarted is also cleared by reading: 1 the first time, then 0.
        EXPECT_EQ (p->getParameter (PipedPluginInstance::wasRestarted), 1.0f);
        EXPECT_EQ (p->getParameter (PipedPluginInstance::wasRestarted), 0.0f);
    }

    // A fresh instance restores the saved blob.
    auto fresh = create ("/plugins/effect.so.64bits");
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (fresh->getParameter (1), 0.75f);
}

TEST_F (PipedPluginTest, AutomaticRelaunchRestoresTheNewestState)
{
    auto p = create ("/plugins/effect.so.64bits", true);
    p->setParameter (0, 0.5f);
    auto buffer = ramp (2, 16);
    p->processBlock (buffer, noMidi);
    juce::MemoryBlock state;
    // Puts the state with gain 0.5 into the instance's cache before the bridge is killed.
    p->getStateInformation (state);
    const auto firstPid = p->getBridgePid();

    killBridge (*p);
    // Waits for the restart rather than for a running bridge, as the flag proves that a new
    // process took over.
    ASSERT_TRUE (waitFor ([&] { return p->getParameter (PipedPluginInstance::wasRestarted) == 1.0f; }));
    EXPECT_NE (p->getBridgePid(), firstPid);
    EXPECT_EQ (p->getParameter (0), 0.5f);
    // A crash mended by the automatic relaunch is not reported as one: just the restart flag was
    // raised.
    EXPECT_EQ (p->getParameter (PipedPluginInstance::hasCrashed), 0.0f);

    auto after = ramp (2, 16);
    p->processBlock (after, noMidi);
    // The restored gain of 0.5 gives a factor of 1.5, so sample 5 goes from 0.05 to 0.075. The new
    // bridge therefore both has the state and processes audio.
    EXPECT_EQ (after.getSample (0, 5), 1.5f * ramp (2, 16).getSample (0, 5));
}

TEST_F (PipedPluginTest, BridgesThatFailLeaveTheInstanceSilent)
{
    // No handshake: a failed launch, marked as a crash; the counts keep their presets.
    {
        auto p = create ("/plugins/noload.64bits");
        EXPECT_FALSE (p->isBridgeRunning());
        EXPECT_EQ (p->getNumParameters(), 9999);
        EXPECT_FALSE (p->hasEditor());
        // Read without waiting: the failed launch has already set the flag when create() returns.
        EXPECT_EQ (p->getParameter (PipedPluginInstance::hasCrashed), 1.0f);
    }

    // A late handshake is still a launch.
    {
        auto p = create ("/plugins/slowload.64bits");
        EXPECT_TRUE (p->isBridgeRunning());
        EXPECT_EQ (p->getNumParameters(), 2);
    }

    // A bridge that ends mid-block, and one that never answers: the host's buffer keeps what it held, later
    // blocks are skipped, and the timer marks the crash.
    for (auto* mode : { "crash", "silent" })
    {
        auto p = create (juce::String ("/plugins/") + mode + ".64bits");
        ASSERT_TRUE (p->isBridgeRunning()) << mode;
        auto buffer = ramp (2, 64);
        p->processBlock (buffer, noMidi);
        EXPECT_EQ (buffer.getSample (1, 33), ramp (2, 64).getSample (1, 33)) << mode;
        // For the bridge that never answers, this shows that the instance gives up on it instead
        // of waiting for ever.
        ASSERT_TRUE (waitFor ([&] { return ! p->isBridgeRunning(); })) << mode;
        ASSERT_TRUE (waitFor ([&] { return p->getParameter (PipedPluginInstance::hasCrashed) == 1.0f; })) << mode;
        // The buffer still holds the ramp from the first block, so the same comparison shows that
        // a block without a bridge changes nothing either.
        p->processBlock (buffer, noMidi);
        EXPECT_EQ (buffer.getSample (1, 33), ramp (2, 64).getSample (1, 33)) << mode;
    }
}

TEST_F (PipedPluginTest, ProgramNamesRefreshedAfterAPing)
{
    // Three names for two programs: only the first two are taken.
    auto p = create ("/plugins/rename.64bits");
    // The new names come after the launch, so the flag is polled. The read that returns 1 clears
    // it.
    ASSERT_TRUE (waitFor ([&] { return p->getParameter (PipedPluginInstance::programNamesUpdated) == 1.0f; }));
    EXPECT_EQ (p->getParameter (PipedPluginInstance::programNamesUpdated), 0.0f);
    EXPECT_EQ (p->getProgramName (0), "Uno");
    EXPECT_EQ (p->getProgramName (1), "Dos");
    EXPECT_EQ (p->getProgramName (2), "");
}

TEST_F (PipedPluginTest, DestructionEndsTheBridge)
{
    auto p = create ("/plugins/effect.so.64bits");
    // Copied now because the instance is gone when the process is checked. It must be positive,
    // since kill (0, 0) would test this process's own group and succeed.
    const auto pid = p->getBridgePid();
    ASSERT_GT (pid, 0);
    p.reset();
    // Signal 0 is not delivered but only tests whether the process exists. It still succeeds for a
    // child that has ended but was not reaped, so the wait also covers the cleanup.
    EXPECT_TRUE (waitFor ([&] { return ::kill (pid, 0) != 0; }));
}

TEST_F (PipedPluginTest, BusLayouts)
{
    auto p = create ("/plugins/effect.so.64bits");
    using Set = juce::AudioChannelSet;
    // Builds a layout from channel sets, one bus for each set, so an empty list means no bus at
    // all on that side.
    auto layout = [] (std::initializer_list<Set> ins, std::initializer_list<Set> outs)
    {
        juce::AudioProcessor::BusesLayout l;
        for (auto& s : ins) l.inputBuses.add (s);
        for (auto& s : outs) l.outputBuses.add (s);
        return l;
    };
    // Mono input or no input bus is fine with a stereo output, while six input channels or a
    // second input bus are refused. The instance must also accept the layout it already has.
    EXPECT_TRUE (p->isBusesLayoutSupported (layout ({ Set::mono() }, { Set::stereo() })));
    EXPECT_TRUE (p->isBusesLayoutSupported (layout ({}, { Set::stereo() })));
    EXPECT_FALSE (p->isBusesLayoutSupported (layout ({ Set::create5point1() }, { Set::stereo() })));
    EXPECT_FALSE (p->isBusesLayoutSupported (layout ({ Set::stereo(), Set::stereo() }, { Set::stereo() })));
    EXPECT_TRUE (p->isBusesLayoutSupported (p->getBusesLayout()));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

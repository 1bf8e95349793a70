/*
 * Runs the real bridge program as a child process through BridgeProgramRig and checks what the
 * proxy would see of it: handshake, block replies, command results, saved state and exit byte. The
 * plug-in cannot be inspected directly, so the tests infer its condition from the answers: the
 * probe's output level gives the running rate, and queries give values and programs. Some effects
 * come later than the command or block that caused them, such as a reload at a new factor; for
 * those, blocks are sent until the effect shows or a deadline passes.
 */
#include "bridge/app/MidiLearnFile.h"
#include "bridge/link/BridgeProtocol.h"
#include "bridge/link/BridgeState.h"
#include "BridgeProgramRig.h"
#include "BridgeTestPlugins.h"

#include <gtest/gtest.h>

using namespace BridgeTestPlugins;

namespace
{
    // Full level on the first sample of each channel and silence after it. Sample 0 is written
    // without a check, so samples must be at least 1.
    juce::AudioBuffer<float> impulse (int channels, int samples)
    {
        juce::AudioBuffer<float> b (channels, samples);
        b.clear();
        for (int c = 0; c < channels; ++c)
            b.setSample (c, 0, 1.0f);
        return b;
    }

    // The peak over all channels of the last reply. A reply without audio counts as 0, like a
    // silent one, so the caller's loop simply goes on.
    float replyPeak (const BridgeProgramRig& rig)
    {
        return rig.lastReply.audio.getNumSamples() == 0 ? 0.0f
             : rig.lastReply.audio.getMagnitude (0, rig.lastReply.numSamples);
    }

    /** Sends silent blocks until the probe's output says it runs at rate (the bridge reloads on its timer). */
    bool probeReaches (BridgeProgramRig& rig, double rate)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        juce::AudioBuffer<float> silent (2, 1024);
        silent.clear();
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (! rig.block (silent))
                return false;
            // Compares the last sample of the second channel, where the oversampling filter has
            // had the whole block to settle.
            if (std::abs (rig.lastReply.audio.getSample (1, 1023) - probeLevel (rate)) < 1e-5f)
                return true;
            juce::Thread::sleep (20);
        }
        return false;
    }
}

TEST (BridgeProgram, HostsAVst2EffectAndServesBlocksAndCommands)
{
    BridgeProgramRig rig;
    ASSERT_TRUE (rig.launch (reverbPath(), reverbUid));
    EXPECT_GT (rig.handshake.numParameters, 0);
    EXPECT_EQ (rig.handshake.parameterNames.size(), rig.handshake.numParameters);
    EXPECT_EQ (rig.handshake.numPrograms, rig.handshake.programNames.size());

    ASSERT_TRUE (rig.prepare (48000.0, 256));
    ASSERT_TRUE (rig.block (impulse (2, 256)));
    float peak = replyPeak (rig);
    juce::AudioBuffer<float> tail (2, 256);
    tail.clear();
    // A reverb may stay silent for a while before its tail begins. Up to 40 more blocks of 256
    // samples are sent, about 0.2 s at 48000 Hz, and the loop ends with the first sound.
    for (int i = 0; i < 40 && peak == 0.0f; ++i)
    {
        ASSERT_TRUE (rig.block (tail));
        peak = replyPeak (rig);
    }
    EXPECT_GT (peak, 0.0f) << "the reverb answers an impulse";

    // A silent block still comes back whole, and a block of no samples brings only the change list.
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    ASSERT_TRUE (rig.block (silent));
    EXPECT_EQ (rig.lastReply.numSamples, 64);
    ASSERT_TRUE (rig.block (juce::AudioBuffer<float> (2, 0)));

    // A change sent with a block reaches the plug-in.
    ASSERT_TRUE (rig.block (silent, {}, { BridgeParamChange { 0.25f, 0 } }));
    float value = -1;
    ASSERT_TRUE (rig.queryFloat (BridgeCommand::getParameter, 0, value));
    EXPECT_NEAR (value, 0.25f, 1e-4);
    // An index outside the range still gets a complete answer, here the value 0 and below, for -1,
    // an empty text, each followed by the acknowledgement. Without one the caller would wait until
    // its time-out.
    ASSERT_TRUE (rig.queryFloat (BridgeCommand::getParameter, 30000, value));
    EXPECT_EQ (value, 0.0f) << "an index past the parameters";

    juce::String text;
    ASSERT_TRUE (rig.queryText (BridgeCommand::getParameterText, 0, text));
    EXPECT_TRUE (text.isNotEmpty());
    ASSERT_TRUE (rig.queryText (BridgeCommand::getParameterText, -1, text));
    EXPECT_TRUE (text.isEmpty());

    int16_t answer = -1;
    // The command is acknowledged although it has no effect; only the query after it shows that.
    ASSERT_TRUE (rig.command (BridgeCommand::setCurrentProgram, 5000));
    ASSERT_TRUE (rig.queryInt16 (BridgeCommand::getCurrentProgram, answer));
    EXPECT_EQ (answer, 0) << "a program past the count is ignored";

    // Without a window: the remembered position, 200 x 200, no editor.
    struct Case { BridgeCommand letter; int16_t expected; };
    // Only X is set, so Y has to come back as its starting value 0.
    ASSERT_TRUE (rig.command (BridgeCommand::setWindowX, 120));
    for (const auto& c : { Case { BridgeCommand::isEditorOpen, 0 }, Case { BridgeCommand::getWindowX, 120 },
                           Case { BridgeCommand::getWindowY, 0 }, Case { BridgeCommand::getWindowWidth, 200 },
                           Case { BridgeCommand::getWindowHeight, 200 } })
    {
        ASSERT_TRUE (rig.queryInt16 (c.letter, answer));
        EXPECT_EQ (answer, c.expected) << (char) c.letter;
    }

    for (auto letter : { BridgeCommand::reset, BridgeCommand::releaseResources, BridgeCommand::followEngineWindow,
                         BridgeCommand::closeEditor })
        EXPECT_TRUE (rig.command (letter)) << (char) letter;

    // Each letter without an answer is followed by a normal query, which would fail if the bridge
    // had lost its place between frames.
    EXPECT_FALSE (rig.anyAnswerTo ('3', 1500)) << "a letter outside the commands gets no answer";
    ASSERT_TRUE (rig.queryInt16 (BridgeCommand::getCurrentProgram, answer)) << "and the next frame is served";
    EXPECT_FALSE (rig.anyAnswerTo ('L', 1500)) << "nor the letter after the last command";
    ASSERT_TRUE (rig.queryInt16 (BridgeCommand::getCurrentProgram, answer));
}

TEST (BridgeProgram, StateCarriesPluginStateAndFactorIntoANewBridge)
{
    juce::MemoryBlock state;
    {
        // This rig, and its bridge with it, ends with the scope; only the state block passes to
        // the second bridge.
        BridgeProgramRig rig;
        ASSERT_TRUE (rig.launch (probePath(), probeUid()));
        ASSERT_TRUE (rig.command (BridgeCommand::setCurrentProgram, 42));
        ASSERT_TRUE (rig.command (BridgeCommand::setOversampling, 4));
        // Waits until the plug-in really runs at 176400 Hz before the state is taken.
        ASSERT_TRUE (probeReaches (rig, 44100.0 * 4));
        // Refused, yet acknowledged like any other command; the state taken next must still say 4.
        ASSERT_TRUE (rig.command (BridgeCommand::setOversampling, 3)) << "a factor not offered is refused";
        ASSERT_TRUE (rig.getState (state));

        const auto decoded = BridgeState::accept (state.getData(), state.getSize());
        EXPECT_EQ (decoded.kind, BridgeState::Kind::versioned);
        EXPECT_EQ (decoded.oversamplingFactor, 4.0);
        EXPECT_EQ (decoded.currentProgram, 42);
    }

    BridgeProgramRig fresh;
    ASSERT_TRUE (fresh.launch (probePath(), probeUid()));
    // Shows first that the new bridge starts at the plain rate, so the level of 176400 Hz seen
    // later can only come from the restored state.
    ASSERT_TRUE (probeReaches (fresh, 44100.0));
    ASSERT_TRUE (fresh.setState (state));
    EXPECT_TRUE (probeReaches (fresh, 44100.0 * 4));
    int16_t program = -1;
    ASSERT_TRUE (fresh.queryInt16 (BridgeCommand::getCurrentProgram, program));
    EXPECT_EQ (program, 42) << "the reload keeps the program";
}

TEST (BridgeProgram, LearnsAControllerFromTheStreamAndAppliesIt)
{
    BridgeProgramRig rig;
    ASSERT_TRUE (rig.launch (probePath(), probeUid()));

    // The probe sets its parameter after a note-on: learning, armed from the start, captures it, and the
    // change goes back with a reply.
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    ASSERT_TRUE (rig.block (silent, note));

    bool reported = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! reported && juce::Time::getMillisecondCounter() < deadline)
    {
        // The change need not be in the reply to the note's own block, so silent blocks follow
        // until one brings it.
        ASSERT_TRUE (rig.block (silent));
        for (const auto& change : rig.lastReply.changes)
            reported = reported || change.index == 0;
        juce::Thread::sleep (20);
    }
    ASSERT_TRUE (reported) << "the plug-in's own change goes back with a reply";

    // The first controller of the next block completes the entry.
    juce::MidiBuffer controllers;
    controllers.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 0);
    controllers.addEvent (juce::MidiMessage::controllerEvent (1, 21, 0), 1);
    // Controllers 20 and 21 come in the same block, one sample apart. Only 20 may be learned: the
    // first one uses up the armed state, and 21 must not add a second entry.
    ASSERT_TRUE (rig.block (silent, controllers));
    juce::MemoryBlock state;
    ASSERT_TRUE (rig.getState (state));
    ASSERT_EQ (BridgeState::accept (state.getData(), state.getSize()).learnList,
               (std::vector<BridgeState::LearnEntry> { { 20, 0 } }));

    juce::MidiBuffer move;
    // Controller value 127 is the top of the MIDI range and has to arrive as the parameter's top,
    // 1.0.
    move.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    ASSERT_TRUE (rig.block (silent, move));
    float value = -1;
    ASSERT_TRUE (rig.queryFloat (BridgeCommand::getParameter, 0, value));
    EXPECT_NEAR (value, 1.0f, 1e-4);
}

TEST (BridgeProgram, LearnListKeepsItsSizeOverSessionsThatReplayTheSavedState)
{
    // The proxy replays its cached state into every new bridge (a reopened project, an automatic relaunch);
    // that state already holds the defaults the new bridge read at start-up.
    juce::VST3PluginFormat format;
    // The place of the defaults file depends on the plug-in's name, so the name is read from the
    // plug-in itself; the file then lies where the bridge looks for it.
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, probePath());
    ASSERT_FALSE (types.isEmpty());
    const std::vector<MidiLearnEntry> defaults { { 0, 20 }, { 0, 21 } };
    // The same two pairs in the other order: a MidiLearnEntry has the parameter first, a state's
    // LearnEntry the controller.
    const std::vector<BridgeState::LearnEntry> expected { { 20, 0 }, { 21, 0 } };

    juce::MemoryBlock saved;
    for (int session = 0; session < 3; ++session)
    {
        BridgeProgramRig rig;
        // Each rig has a data folder of its own, so the defaults are written anew, and before
        // launch, because the bridge reads them at start-up.
        ASSERT_TRUE (MidiLearnFile::write (MidiLearnFile::locate (rig.dataFolder.get(), types[0]->name), defaults));
        ASSERT_TRUE (rig.launch (probePath(), probeUid()));
        // The first session has no state to replay and yields the two defaults. Later ones hold
        // the defaults already when the state brings the same two; if these were simply appended,
        // the list would grow to 4 and then to 6 entries.
        if (! saved.isEmpty())
            ASSERT_TRUE (rig.setState (saved));
        // Overwrites saved, so each session replays what the one before it gave.
        ASSERT_TRUE (rig.getState (saved));
        EXPECT_EQ (BridgeState::accept (saved.getData(), saved.getSize()).learnList, expected) << "session " << session;
    }
}

TEST (BridgeProgram, ExitByteWithoutAPlugInOrWithoutPings)
{
    // No plug-in: the exit byte comes where the handshake should, and the bridge stays while its alert
    // tells the user why (closing it ends the program).
    BridgeProgramRig missing;
    EXPECT_FALSE (missing.launch ("/nonexistent/plug-in.so", 1));
    // The handshake reader took the exit byte for the capability flags. The parameter count still
    // has its preset value, which shows that nothing more came.
    EXPECT_EQ (missing.handshake.capabilityFlags, BridgeProtocol::exitByte);
    EXPECT_EQ (missing.handshake.numParameters, BridgeProtocol::countPreset);
    EXPECT_TRUE (missing.process.isRunning());

    BridgeProgramRig rig;
    ASSERT_TRUE (rig.launch (reverbPath(), reverbUid));
    rig.stopPinging();
    EXPECT_TRUE (rig.waitForExit()) << "no ping for 8 s ends the bridge";
    // Exit code 0: the bridge ended in the regular way, not by a crash.
    EXPECT_EQ (rig.process.getExitCode(), 0);
    uint8_t last = 0xff;
    // The byte can still be read after the process has gone, because the rig keeps its end of the
    // pipe open. No block was sent, so no reply lies in front of it.
    EXPECT_TRUE (rig.readStreamByte (last, 1000));
    EXPECT_EQ (last, BridgeProtocol::exitByte);
}

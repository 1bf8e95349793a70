// The built VST3 with the real engine and the installed default data folder, played like a host plays it:
// notes come back as sound at their pitch, the state survives the host and a crashing engine.
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    /** How long a condition is waited for: an engine starting on a loaded machine takes its time. */
    constexpr int generousMs = 60000;

    struct RealShell
    {
        ShellTestSetup setup { { juce::File(), false, true } };
        std::unique_ptr<juce::AudioPluginInstance> shell;

        RealShell()
        {
            const juce::File engine (MIRVO_REAL_ENGINE_PATH);
            RealEngineStage::mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory()
                                              .getParentDirectory(), setup.data, engine);
        }

        /** Loads the shell and waits until its engine plays: a probe note is sent until it is heard, then
            released and left to die away. With renderOffline every later block waits for its reply, so the
            sound the tests measure has no gaps (in real time a reply later than its block, which a loaded
            machine can cause, leaves that block silent); without, blocks stay real-time, as a test that
            kills the engine needs (an offline block would wait for the restart on this thread). */
        juce::AudioPluginInstance* load (bool renderOffline = true)
        {
            juce::String error;
            shell = ShellHost::load (ShellHost::Format::vst3, rate, blockSize, error);
            EXPECT_NE (shell, nullptr) << error;
            if (shell == nullptr || ! setup.waitForHandOff())
                return nullptr;

            const bool sounding = soundsWithin (60, 60000);
            EXPECT_TRUE (sounding) << "no sound from the engine";
            // The probe is released like any note.
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            ShellHost::process (*shell, blockSize, 0.0f, off);
            play (1.0, 0, false);
            shell->setNonRealtime (renderOffline);
            return sounding ? shell.get() : nullptr;
        }

        /** Sends the note again every 30 blocks until it is heard (a note sent while the engine starts or
            while a job holds processing is lost), or the deadline passes. */
        bool soundsWithin (int note, int ms)
        {
            int block = 0;
            return ShellTestSetup::waitFor ([&] {
                juce::MidiBuffer midi;
                if (block++ % 30 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                return ShellHost::process (*shell, blockSize, 0.0f, midi).getMagnitude (0, blockSize) > 1.0e-3f;
            }, ms);
        }

        /** The engine's state, asked for until it answers. */
        juce::MemoryBlock state()
        {
            juce::MemoryBlock block;
            ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, blockSize, 0.0f);
                                           block.reset(); shell->getStateInformation (block);
                                           return block.getSize() > 1000; }, generousMs);
            return block;
        }

        /** Plays blocks until about the given time has passed; the note starts at sample 0 of the first block. */
        std::vector<float> play (double seconds, int note, bool noteOn = true)
        {
            std::vector<float> left;
            const int blocks = (int) (seconds * rate / blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;
                if (b == 0 && noteOn)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                auto out = ShellHost::process (*shell, blockSize, 0.0f, midi);
                left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
            }
            return left;
        }

        /** The engine program's pid, found by the program file it runs. */
        int enginePid() const
        {
            const auto exe = setup.app.getChildFile ("Mirvo TQ Process 64").getFullPathName();
            for (auto& d : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
                if (d.getFileName().containsOnly ("0123456789")
                    && d.getChildFile ("exe").getLinkedTarget().getFullPathName() == exe)
                    return d.getFileName().getIntValue();
            return -1;
        }
    };

    /** The frequency of a periodic signal from its rising zero crossings, interpolated between samples. */
    double measureFrequency (const std::vector<float>& x, size_t from)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (size_t i = from + 1; i < x.size(); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    double rms (const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - from));
    }

    double cents (double f, double reference)   { return 1200.0 * std::log2 (f / reference); }
}

TEST (ShellSound, ANoteOfTheFirstProgramSoundsAtItsPitch)
{
    RealShell rig;
    ASSERT_NE (rig.load(), nullptr);

    struct Case { int note; double hz; };
    for (auto c : { Case { 69, 440.0 }, Case { 57, 220.0 }, Case { 81, 880.0 }, Case { 45, 110.0 } })
    {
        const auto out = rig.play (1.2, c.note);
        const size_t settle = (size_t) (0.2 * rate);
        EXPECT_GT (rms (out, settle), 1.0e-3) << c.note;
        EXPECT_NEAR (cents (measureFrequency (out, settle), c.hz), 0.0, 1.0) << c.note << " " << measureFrequency (out, settle);

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, c.note), 0);
        ShellHost::process (*rig.shell, blockSize, 0.0f, off);
        rig.play (1.0, 0, false);   // the release dies away before the next note
    }
}

TEST (ShellSound, TheStateRoundTripsThroughTheHostAndSurvivesAnEngineCrash)
{
    RealShell rig;
    auto* shell = rig.load (false);
    ASSERT_NE (shell, nullptr);

    // A zone value and another program, as a user would leave them.
    auto* volume = shell->getParameters()[0];   // zone 1 "M.Volume"
    volume->setValueNotifyingHost (0.25f);
    shell->setCurrentProgram (3);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, blockSize, 0.0f);
                                                return shell->getCurrentProgram() == 3; }, generousMs));
    volume->setValueNotifyingHost (0.25f);
    ShellHost::process (*shell, blockSize, 0.0f);

    const auto saved = rig.state();
    ASSERT_GT (saved.getSize(), 1000u);

    // A note sounds; the engine dies under it; the shell starts a new one and gives it the sound back.
    rig.play (0.3, 69);
    const int pid = rig.enginePid();
    ASSERT_GT (pid, 0);
    ::kill (pid, SIGKILL);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, blockSize, 0.0f);
                                                const int now = rig.enginePid(); return now > 0 && now != pid; }, generousMs));
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, blockSize, 0.0f);
                                                return shell->getCurrentProgram() == 3; }, generousMs));
    EXPECT_TRUE (rig.state() == saved) << "the new engine has the program and values of the old one";
    EXPECT_TRUE (rig.soundsWithin (69, generousMs));

    // A second instance given the saved state has the same program and values.
    RealShell other;
    auto* second = other.load (false);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    // The load runs as a job on the engine's worker; the host's own idea of the program is not asked.
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return other.state() == saved; }, generousMs));
}

TEST (ShellSound, AHostsAllNotesOffReleasesAndAllSoundOffSilences)
{
    RealShell rig;
    auto* shell = rig.load();
    ASSERT_NE (shell, nullptr);

    // A held chord whose note-offs never come: the host's panic ends it.
    const auto chordThen = [&] (int controller) {
        juce::MidiBuffer chord;
        for (int note : { 57, 64, 69 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        ShellHost::process (*shell, blockSize, 0.0f, chord);
        const auto held = rig.play (0.5, 0, false);
        juce::MidiBuffer panic;
        panic.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        auto out = ShellHost::process (*shell, blockSize, 0.0f, panic);
        std::vector<float> after (out.getReadPointer (0), out.getReadPointer (0) + blockSize);
        const auto rest = rig.play (1.5, 0, false);
        after.insert (after.end(), rest.begin(), rest.end());
        return std::make_pair (held, after);
    };

    const auto [heldForRelease, released] = chordThen (123);
    EXPECT_GT (rms (heldForRelease, 0), 1.0e-2);
    EXPECT_GT (rms (std::vector<float> (released.begin() + blockSize, released.begin() + 4 * blockSize), 0), 1.0e-3)
        << "all notes off lets the notes die away in their release";
    EXPECT_LT (rms (released, (size_t) (rate * 0.8)), 1.0e-6) << "and ends them";

    const auto [heldForSilence, silenced] = chordThen (120);
    EXPECT_GT (rms (heldForSilence, 0), 1.0e-2);
    EXPECT_LT (rms (silenced, (size_t) blockSize), 1.0e-6) << "all sound off silences within the block";
}

TEST (ShellSound, TheReportedLatencyIsTheDelayTheZoneLimitersAdd)
{
    RealShell rig;
    auto* shell = rig.load();
    ASSERT_NE (shell, nullptr);
    // 48 kHz; a VST3 host hears of the change at its preparation on its message thread.
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return shell->getLatencySamples() == 60; }, generousMs))
        << shell->getLatencySamples();

    // Zone 1's "MasterLmt" (on in the first program), once the names have come from the engine.
    auto* limiter = shell->getParameters()[42];
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { ShellHost::process (*shell, blockSize, 0.0f);
                                                return limiter->getName (64).contains ("MasterLmt"); }, generousMs))
        << limiter->getName (64);

    // The first sample of a note above a small level, with the limiter on and then off.
    auto onset = [&]
    {
        const auto out = rig.play (0.2, 69);
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
        ShellHost::process (*shell, blockSize, 0.0f, off);
        rig.play (1.0, 0, false);
        for (size_t i = 0; i < out.size(); ++i)
            if (std::abs (out[i]) > 1.0e-3f)
                return (int) i;
        return -1;
    };

    const int limited = onset();
    limiter->setValueNotifyingHost (0.0f);
    rig.play (0.2, 0, false);
    const int unlimited = onset();
    ASSERT_GE (unlimited, 0);
    // (A voice lane's previous phase may move the crossing by a sample or two.)
    EXPECT_NEAR (limited - unlimited, shell->getLatencySamples(), 2) << limited << " " << unlimited;
}

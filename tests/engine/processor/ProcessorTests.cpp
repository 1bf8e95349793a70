// Construction, the inert gate, program operations, preparation and effect instances across program changes.
#include "AudioLoop.h"
#include "ProcessorFixture.h"
#include "tests/support/WaitFor.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    // The fixed seed gives the same samples on every run, from -0.5 up to but not including 0.5,
    // so the buffer does not start out silent.
    juce::AudioBuffer<float> noise (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random rng (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, rng.nextFloat() - 0.5f);
        return buffer;
    }

    // Compares each channel's peak with exactly zero, so one sample that is merely very small
    // already makes the buffer count as not silent.
    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (buffer.getMagnitude (c, 0, buffer.getNumSamples()) != 0.0f)
                return false;
        return true;
    }

    // True when the address is a multiple of 32 bytes, the room of eight floats.
    bool aligned32 (const void* p)   { return reinterpret_cast<std::uintptr_t> (p) % 32 == 0; }
}

class Processor : public ProcessorFixture
{
};

TEST_F (Processor, WithTheDefaultFolderItBuildsInitProgramsAndLoadsTheBank)
{
    auto& p = create();
    ASSERT_FALSE (p.isInert()) << p.getDataFiles()->folder.getErrorMessage();
    ASSERT_EQ (p.getModelForTests().getNumPrograms(), 128);
    EXPECT_EQ (p.getNumPrograms(), 128);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getModelForTests().getBankName(), "Default");
    EXPECT_EQ (p.getModelForTests().getAFrequency(), 440.0f);
    // Construction leaves the changed flag set, so tests that look for a later change have to
    // clear it first.
    EXPECT_TRUE (p.hasChanged());
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    for (int i = 0; i < 128; ++i)
    {
        auto* program = p.getModelForTests().getProgram (i);
        if (i >= 10)   // the bank's first programs have names and layers of their own
        {
            // Names count from one while indices count from zero: program 10 is "Init 11" and
            // program 127 is "Init 128".
            ASSERT_EQ (p.getProgramName (i), "Init " + juce::String (i + 1));
            ASSERT_EQ (program->layers[0].size(), 1) << i;
        }
        for (int z = 1; z < 4; ++z)
            ASSERT_TRUE (program->layers[z].isEmpty() && program->effects[z].isEmpty());
        ASSERT_EQ (program->wavebankNames[3][2], "Game 1");
        ASSERT_TRUE (program->zoneSwitches[2][1]);
    }

    // Program 19 is beyond the ten the loop leaves out, so its single layer shows the default
    // values.
    const auto* layer = p.getModelForTests().getProgram (19)->layers[0][0];
    EXPECT_TRUE (layer->isStatic());
    EXPECT_EQ (layer->stepCount, 1);
    EXPECT_EQ (layer->zoneWaveforms, p.getModelForTests().getZoneWaveforms (0));
    EXPECT_EQ (layer->sync, 1.0f);
    EXPECT_EQ (layer->pitchEnvelope, 0.5f);
    // The layer plays one step, yet the steps past the count are filled in too, up to the last of
    // the 128.
    EXPECT_EQ (layer->steps[127].time, 1.0f / 128.0f);
    EXPECT_EQ (layer->steps[3].tickCount[31], 0);

    juce::MemoryBlock bank;
    ASSERT_TRUE (product.getChildFile ("Banks/Default.MirvoTQBank").loadFileAsData (bank));
    EXPECT_EQ (p.getJobInput().pendingState.getSize(), 0u) << "the default bank was read whole at construction";
    juce::MemoryBlock state;
    p.getStateInformation (state);
    // The file itself ends without a bank name, while a saved state adds one. The length is given
    // because the literal has zero bytes inside: 5 for "BANK" and 8 for "Default", each with its
    // terminator.
    bank.append ("BANK\0Default\0", 13);   // with the name of the bank it holds
    EXPECT_EQ (state, bank) << "and is what the processor holds now";
    EXPECT_EQ (p.getModelForTests().getCurrentZoneValues(), p.getModelForTests().getProgram (0)->zoneValues[0]);
}

TEST_F (Processor, WithoutAUsableFolderItIsInertAndTouchesNothing)
{
    // The wavebank folder is gone: the data folder check fails and leaves its text.
    ASSERT_TRUE (product.getChildFile ("Wavebanks").deleteRecursively());
    // The old object goes before the new one is built. A plain assignment would construct the
    // second while the first still existed, and this object is process-wide.
    files.reset();
    files = open();
    ASSERT_TRUE (files->folder.isRefused());
    // Taken after the folder was opened again, so the comparison at the end covers only what the
    // processor does.
    const auto before = snapshot();

    auto& p = create();
    EXPECT_TRUE (p.isInert());
    EXPECT_TRUE ((p.getModelForTests().getNumPrograms() == 0));
    EXPECT_EQ (p.getParameterList().size(), 0);
    // The host is still told 128 programs although the model has none, so every index it may ask
    // for has to be answered without a program behind it.
    EXPECT_EQ (p.getNumPrograms(), 128);
    for (int i : { -1, 0, 5, 127, 128 })
        EXPECT_EQ (p.getProgramName (i), "") << i;

    p.setCurrentProgram (5);
    p.changeProgramName (0, "x");
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // Both save calls have to leave the caller's block as it was, neither emptied nor appended to,
    // so it starts with nine known bytes.
    juce::MemoryBlock state ("untouched", 9);
    p.getStateInformation (state);
    p.getCurrentProgramStateInformation (state);
    EXPECT_EQ (state, juce::MemoryBlock ("untouched", 9));
    p.setStateInformation ("abc", 3);
    EXPECT_EQ (p.getJobInput().pendingState.getSize(), 0u);

    p.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (p.isPrepared());
    // No limiter may be loaded for an inert processor, even when the host prepares it with
    // ordinary values.
    for (auto& limiter : p.getZoneLimiters().limiters)
        EXPECT_EQ (limiter, nullptr);

    // The input is noise and comes with a note, so silence afterwards means that the block was
    // cleared, not just passed through or left alone.
    auto buffer = noise (256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    p.processBlock (buffer, midi);
    EXPECT_TRUE (isSilent (buffer));

    // Destroyed before the second snapshot, so that anything written during destruction would show
    // up as well.
    processor.reset();
    EXPECT_EQ (snapshot(), before) << "no file written, created or removed";
}

// Unlike a refused folder, which leaves the model empty, this one passes its check. Programs and
// parameters are therefore already built when the bank turns out to be missing, and only then does
// the processor become inert.
TEST_F (Processor, AMissingDefaultBankBuildsEverythingThenTurnsInert)
{
    ASSERT_TRUE (product.getChildFile ("Banks/Default.MirvoTQBank").deleteFile());
    auto& p = create();

    EXPECT_EQ (files->folder.getErrorMessage(), "Could not find the initial Default.MirvoTQBank file!");
    EXPECT_TRUE (logged (product.getChildFile ("Banks/Default.MirvoTQBank").getFullPathName() + " refused: missing"));
    EXPECT_TRUE (p.isInert());
    ASSERT_EQ (p.getModelForTests().getNumPrograms(), 128);
    EXPECT_EQ (p.getModelForTests().getProgram (127)->name, "Init 128");
    EXPECT_EQ (p.getParameterList().size(), 67764);
    EXPECT_FLOAT_EQ (p.getModelForTests().getProgram (127)->zoneValues[3][SynthCore::volumeValue], 0.6f) << "zone values at the parameter defaults";
    // The model does hold a name for program 0, but an inert processor answers with an empty one.
    EXPECT_EQ (p.getProgramName (0), "");

    juce::MemoryBlock state ("untouched", 9);
    p.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 9u);
}

TEST_F (Processor, ADefaultBankThatIsAFifoOrADeviceIsNoDefaultBank)
{
    // Reading either would hold the start for ever (a FIFO waits for a writer, /dev/zero never ends).
    const auto bank = product.getChildFile ("Banks/Default.MirvoTQBank");
    // The regular file has to go first, because mkfifo fails on a path that already exists.
    ASSERT_TRUE (bank.deleteFile());
    ASSERT_EQ (::mkfifo (bank.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (create().isInert());
    EXPECT_EQ (files->folder.getErrorMessage(), "Could not read the initial Default.MirvoTQBank file!\n"
                                                    + bank.getFullPathName() + ": a FIFO, not a regular file")
        << "the file is there: the text says what is wrong with it";
    EXPECT_TRUE (logged (bank.getFullPathName() + ": a FIFO"));
}

TEST_F (Processor, ADefaultBankThatLinksToADeviceIsNoDefaultBank)
{
    const auto bank = product.getChildFile ("Banks/Default.MirvoTQBank");
    ASSERT_TRUE (bank.deleteFile());
    // The path is now a link, so only looking at its target reveals the device. The message still
    // names the bank's own path, not the target.
    ASSERT_EQ (::symlink ("/dev/zero", bank.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (create().isInert());
    EXPECT_EQ (files->folder.getErrorMessage(), "Could not read the initial Default.MirvoTQBank file!\n"
                                                    + bank.getFullPathName() + ": a device, not a regular file");
}

TEST_F (Processor, ADamagedDefaultBankIsNamedAndTheFreshProgramsStay)
{
    const auto bank = product.getChildFile ("Banks/Default.MirvoTQBank");
    // This is a regular, readable file, so it gets past the checks on the kind of file and fails
    // only when its content is parsed.
    ASSERT_TRUE (bank.replaceWithText ("no bank at all"));
    auto& p = create();
    EXPECT_FALSE (p.isInert()) << "a bank that does not parse costs its programs, not the synthesizer";
    // The intact bank brings its own names for the first programs, so "Init 1" here means that the
    // fresh program was not replaced.
    EXPECT_EQ (p.getProgramName (0), "Init 1");
    deliverPostedMessages();
    EXPECT_EQ (messages, juce::StringArray ("Warning!|Error Loading State Information\n" + bank.getFullPathName() + ": damaged"));
    EXPECT_TRUE (logged (bank.getFullPathName() + " refused: damaged"));
}

TEST_F (Processor, ProgramOperations)
{
    auto& p = create();
    // Without this the flag left by construction would satisfy the check after the program change.
    p.clearChanged();

    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_TRUE (p.hasChanged());
    EXPECT_EQ (p.getModelForTests().getCurrentZoneValues(), p.getModelForTests().getProgram (5)->zoneValues[0]);

    // Zone parameters now act on program 5.
    const int mVolumeZone2 = 16941 * 2;
    // The 67764 parameters are four zones of 16941 each, so index 33882 is the first one of zone
    // 2, counted from zero.
    parameter (mVolumeZone2).setValue (0.125f);
    EXPECT_EQ (p.getModelForTests().getProgram (5)->zoneValues[2][SynthCore::volumeValue], 0.125f);
    // Program 0 keeps its default: the program change moved the parameter's storage to program 5
    // and did not copy the new value back.
    EXPECT_FLOAT_EQ (p.getModelForTests().getProgram (0)->zoneValues[2][SynthCore::volumeValue], 0.6f);

    // The values just outside 0 to 127 and one far beyond are ignored rather than clamped;
    // clamping 1000 would have selected program 127 instead of staying on 5.
    for (int bad : { -1, 128, 1000 })
    {
        p.setCurrentProgram (bad);
        p.changeProgramName (bad, "nope");
        EXPECT_EQ (p.getProgramName (bad), "") << bad;
    }
    EXPECT_EQ (p.getCurrentProgram(), 5);

    p.clearChanged();
    const auto before = juce::Time::getMillisecondCounter();
    p.changeProgramName (3, "Warm Pad");
    EXPECT_EQ (p.getProgramName (3), "Warm Pad");
    EXPECT_TRUE (p.hasChanged());
    // Equality is allowed because the rename can happen within the same millisecond as the reading
    // above.
    EXPECT_GE (p.getLastChangeTime(), before);
}

TEST_F (Processor, PreparingLoadsAndPreparesOneLimiterPerZone)
{
    auto& p = create();
    p.prepareToPlay (48000.0, 2);
    for (auto& limiter : p.getZoneLimiters().limiters)
        ASSERT_TRUE (limiter != nullptr && limiter->getBlockSize() == 4) << "never prepared below 4 samples";

    // The sample rate stays the same and only the block size grows, so this also shows that
    // preparing again updates limiters that already exist or replaces them.
    p.prepareToPlay (48000.0, 512);

    EXPECT_TRUE (p.isPrepared());
    EXPECT_EQ (p.getSynth().sampleRate, 48000.0);
    for (auto& limiter : p.getZoneLimiters().limiters)
    {
        ASSERT_NE (limiter, nullptr);
        EXPECT_EQ (limiter->getSampleRate(), 48000.0);
        EXPECT_EQ (limiter->getBlockSize(), 512) << "whole host blocks reach the limiters";
    }
    // Index 67763 is the last parameter, so the rate has reached the end of the list.
    EXPECT_EQ (parameter (67763).sampleRate, 48000.0f);
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n").toStdString();
}

TEST_F (Processor, OnlyTheCurrentProgramsEffectsHaveInstances)
{
    auto& p = create();
    // The program takes ownership of the slot; the raw pointer stays usable because the slot
    // remains in its program through every program change below.
    auto* slot = p.getModelForTests().getProgram (0)->effects[1].add (dualSlot().release());
    slot->on = 0.0f;
    slot->dryMix = 0.3f;
    auto* other = p.getModelForTests().getProgram (2)->effects[0].add (dualSlot().release());

    // Slots put straight into the model have no instance yet. This call creates them for the
    // current program, which is 0, and leaves program 2 alone.
    p.prepareProgramEffects();
    // The slot is switched off and is loaded all the same: being off does not keep an effect from
    // having an instance.
    ASSERT_TRUE (slot->isLoaded());
    EXPECT_FALSE (other->isLoaded());

    slot->setParameter (0, 0.8f);
    // Marked by hand as having unsaved changes. Leaving the program then stores the instance's
    // state in the slot and clears the mark, which is how the 0.8 outlives the instance.
    slot->dirty = true;
    p.setCurrentProgram (2);

    EXPECT_FALSE (slot->isLoaded());
    EXPECT_TRUE (other->isLoaded());
    EXPECT_GT (slot->state.getSize(), 0u) << "the old program's effect kept its state";
    EXPECT_FALSE (slot->dirty);
    EXPECT_EQ (slot->on, 0.0f);
    EXPECT_EQ (slot->dryMix, 0.3f);

    p.setCurrentProgram (0);
    // A new instance was created on return, so the parameter value below can only have come from
    // the stored state.
    ASSERT_TRUE (slot->isLoaded());
    EXPECT_FLOAT_EQ (slot->getParameter (0), 0.8f) << "the state comes back with the instance";
}

TEST_F (Processor, TheObjectAndItsLaneArraysAreAligned)
{
    // A single aligned address could be chance, so three processors are built, each destroyed at
    // the end of its round.
    for (int i = 0; i < 3; ++i)
    {
        auto p = MirvoTqAudioProcessor::createProcessor();
        EXPECT_TRUE (aligned32 (p.get()));
        EXPECT_TRUE (aligned32 (p->getSynth().laneLeft) && aligned32 (p->getSynth().laneRight));
        EXPECT_TRUE (aligned32 (p->getModelForTests().getProgram (1)->layers[0][0]->steps[7].tickCount));
        // A layer allocated by itself, outside any processor, has to meet the same alignment.
        auto layer = std::make_unique<LayerRecord>();
        EXPECT_TRUE (aligned32 (layer->steps[0].tickCount));
    }
}

TEST_F (Processor, StatesAreAcceptedBeforeAudioRuns)
{
    auto& p = create();
    const int current = p.getCurrentProgram();
    p.changeProgramName (current, "Saved");
    juce::MemoryBlock saved;
    p.getCurrentProgramStateInformation (saved);
    // Renamed after saving, so that the load has something visible to undo.
    p.changeProgramName (current, "Changed");

    p.clearChanged();
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (p.getProgramName (current), "Saved") << "applied before the call returns";
    EXPECT_TRUE (p.hasChanged());
    // With no audio running the load is finished inside the call, and nothing may be left waiting
    // in the queue.
    EXPECT_TRUE (p.isJobQueueIdle());

    p.clearChanged();
    // Cast to an unsigned size, -4 would become an enormous length, so it has to be treated as
    // zero before any such use.
    p.setCurrentProgramStateInformation (nullptr, -4);
    EXPECT_EQ (p.getProgramName (current), "Saved") << "a negative size is no bytes";
    // Even an empty load sets the changed flag, but unlike a blob that fails to parse it raises no
    // warning.
    EXPECT_TRUE (p.hasChanged());
    deliverMessages();
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n").toStdString();
}

TEST_F (Processor, ProgramChangesWhileAudioRunsWaitForTheBlock)
{
    auto& p = create();
    p.prepareToPlay (44100.0, 64);
    AudioLoop audio (p, 64);

    // Until audio has started, changes are applied directly in the call, as in the test above;
    // without this wait the first one might never go through the queue.
    ASSERT_TRUE (waitFor ([&] { return p.hasAudioStarted(); }));

    // While audio runs a program change is queued; the worker applies it between blocks.
    for (int program : { 3, 9, 0, 127 })
    {
        p.setCurrentProgram (program);
        // The new program number alone does not prove that the job has ended. Waiting for the idle
        // queue as well makes the suspension check below look at the state after the job.
        EXPECT_TRUE (waitFor ([&] { return p.getCurrentProgram() == program && p.isJobQueueIdle(); }));
        EXPECT_FALSE (p.isSuspended());
    }
    // Stopped before the count is read; a count above zero shows that blocks really were rendered
    // around the program changes.
    audio.stop();
    EXPECT_GT (audio.rendered(), 0);
}

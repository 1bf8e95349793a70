// Whole blocks through the real processor: the gate, event timing, channel filter, transposition, the
// zone limiter switch, the output fade, the idle gate, and no allocation on the audio thread.
#include "BlockTestSupport.h"
#include "tests/support/WaitFor.h"

namespace Layout = MParameterLayout;

// Adds nothing to the fixture; the name groups these tests into a suite of their own.
class BlockRendering : public BlockFixture
{
};

TEST_F (BlockRendering, SilentUnlessEverythingNeededIsThere)
{
    struct Case { const char* what; int channels; int cpuLevel; bool inert; bool layers; bool sounds; };
    // The first row has everything and must sound. Each row after it takes away one condition, so
    // a silent result can be put down to that condition.
    const Case cases[] = {
        { "stereo", 2, 1, false, true, true },
        { "mono", 1, 1, false, true, false },
        { "six channels", 6, 1, false, true, false },
        { "cpu level 0", 2, 0, false, true, false },
        { "inert", 2, 1, true, true, false },
        { "no zone has layers", 2, 1, false, false, false },
    };
    for (const auto& c : cases)
    {
        auto& p = createPrepared();
        // The minimum can only lower the level, so a case never raises what the data folder
        // already has.
        p.getDataFiles()->folder.cpuLevel = juce::jmin (c.cpuLevel, p.getDataFiles()->folder.cpuLevel);
        if (! c.layers)
        {
            p.getModelForTests().getProgram (0)->layers[0].clear();
            // Clearing the layers takes effect in the synth only after binding again.
            p.bindParametersToSelection();
        }
        if (c.inert)
            p.getDataFiles()->folder.setErrorMessage ("unusable");
        // Any rendered block would move this level, so finding exactly 0.5 afterwards shows that
        // the silent path never reached the fade.
        p.setOutputFade (0.5f, -0.001f);

        BlockPlayer player (p, blockSize, c.channels);
        const auto out = player.play (4800, { { 10, noteOn (60) } });
        EXPECT_EQ (! isSilent (out), c.sounds) << c.what;
        EXPECT_FALSE (p.isInBlock()) << c.what;
        EXPECT_TRUE (p.hasAudioStarted()) << c.what;
        if (! c.sounds)
        {
            EXPECT_EQ (p.getFadeLevel(), 0.5f) << c.what << ": the silent path leaves the fade alone";
        }
        p.getDataFiles()->folder.setErrorMessage ({});
        processor.reset();
    }
}

TEST_F (BlockRendering, AnEventIsHeardFromItsSample)
{
    // Without the zone limiter, whose look-ahead delays everything. The voice path itself answers in the
    // note's sample or the next (its filter's state), the same wherever the note falls in a block.
    int delays[5] {};
    const int positions[] = { 0, 37, 63, 64, 100 };
    for (int i = 0; i < 5; ++i)
    {
        auto& p = createPrepared();
        p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::masterLimiterValue] = 0.0f;
        BlockPlayer player (p, blockSize);
        const auto out = player.play (1024, { { positions[i], noteOn (69) } });
        // The delay is measured from the note's own position. With blocks of 64, timing rounded to
        // the block start would give -37 for the note at 37.
        delays[i] = firstSound (out) - positions[i];
        EXPECT_TRUE (delays[i] == 0 || delays[i] == 1) << positions[i] << ": " << delays[i];
        EXPECT_EQ (delays[i], delays[0]) << positions[i];
        processor.reset();
    }
}

TEST_F (BlockRendering, TwoEventsAtOneSampleAreHandledInOrderAndTheBufferIsLeftAsItWas)
{
    auto& p = createPrepared();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // juce keeps events of equal position in the order they were added, so the note off comes
    // after its note on.
    midi.addEvent (noteOn (60), 5);
    midi.addEvent (noteOff (60), 5);
    midi.addEvent (noteOn (64), 70);    // beyond the block: never taken
    midi.addEvent (noteOn (67), -3);    // before it: never taken
    const juce::MidiBuffer copy (midi);
    // The same buffer goes in each time, so an event taken from outside the block would be heard
    // in one of the later rounds at the latest.
    for (int i = 0; i < 100; ++i)
    {
        p.processBlock (block, midi);
        ASSERT_TRUE (isSilent (block)) << "note off followed its note on at once; block " << i;
    }
    ASSERT_EQ (midi.getNumEvents(), copy.getNumEvents());
    auto a = midi.cbegin();
    for (const auto b : copy)
    {
        EXPECT_EQ ((*a).samplePosition, b.samplePosition);
        EXPECT_EQ ((*a).getMessage().getDescription(), b.getMessage().getDescription());
        ++a;
    }
}

TEST_F (BlockRendering, TheChannelFilterPassesItsChannelOrAllForOmni)
{
    struct Case { int zoneChannel; int eventChannel; bool sounds; };
    // Zone channel 0 takes every channel; any other value takes its own only. 16 against 15 checks
    // the upper end.
    const Case cases[] = { { 3, 3, true }, { 3, 4, false }, { 3, 1, false }, { 0, 9, true }, { 0, 16, true },
                           { 16, 16, true }, { 16, 15, false } };
    for (const auto& c : cases)
    {
        auto& p = createPrepared();
        setZoneValue (0, SynthCore::channelValue, (float) c.zoneChannel);
        BlockPlayer player (p, blockSize);
        const auto out = player.play (2048, { { 0, noteOn (60, c.eventChannel) } });
        EXPECT_EQ (! isSilent (out), c.sounds) << c.zoneChannel << " " << c.eventChannel;
        processor.reset();
    }
}

TEST_F (BlockRendering, OctaveAndTuneShiftThePlayedNote)
{
    struct Case { float octave, tune; int note, heard; };
    // The heard note is note + 12 * octave + tune, held within 0 to 127: 60 + 12 - 2 gives 70, 100
    // - 12 - 12 gives 76, and 126 + 12 = 138 ends at 127.
    const Case cases[] = { { 0, 0, 60, 60 }, { 1, -2, 60, 70 }, { -1, 0, 72, 60 }, { 0, 7, 57, 64 },
                           { 1, 0, 126, 127 }, { -1, -12, 100, 76 } };
    for (const auto& c : cases)
    {
        auto& p = createPrepared();
        setZoneValue (0, SynthCore::octaveValue, c.octave);
        setZoneValue (0, SynthCore::tuneValue, c.tune);
        BlockPlayer player (p, blockSize);
        const auto out = player.play (24000, { { 0, noteOn (c.note) } });
        // The first 4800 samples are skipped to keep the onset out of the measurement.
        // Neighbouring notes are about 6 % apart in frequency, so the 1 % allowed below can't
        // mistake one for the other.
        const double measured = measuredFrequency (out, 4800, 24000, rate);
        EXPECT_NEAR (measured / noteFrequency (c.heard), 1.0, 0.01)
            << c.octave << " " << c.tune << " " << c.note << ": " << measured;
        processor.reset();
    }
}

TEST_F (BlockRendering, ChangingTheOctaveCutsTheSoundingNotesAtTheNextBlock)
{
    auto& p = createPrepared();
    BlockPlayer player (p, blockSize);
    player.play (4800, { { 0, noteOn (60) }, { 0, noteOn (64) } });
    // No note off is sent: the change of octave alone has to end both notes.
    setZoneValue (0, SynthCore::octaveValue, 2);
    const auto out = player.play (4800);
    EXPECT_TRUE (isSilent (out, 2400)) << "after the release of the cut notes";
}

TEST_F (BlockRendering, TheZoneLimiterRunsOnlyAtExactlyOne)
{
    // A loud chord: with the limiter its peak stays below what the zone alone makes.
    float peaks[2] {};
    // 0.999 is as good as off, so the pair shows that the switch is not a threshold somewhere
    // below one.
    const float settings[] = { 0.999f, 1.0f };
    for (int i = 0; i < 2; ++i)
    {
        auto& p = createPrepared();
        ASSERT_NE (p.getZoneLimiters().limiters[0], nullptr);
        setZoneValue (0, SynthCore::volumeValue, 1.0f);
        p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::masterLimiterValue] = settings[i];
        BlockPlayer player (p, blockSize);
        std::vector<ScriptedEvent> chord;
        // Eight notes, 48 to 69 in steps of three, at full zone volume, to give the limiter
        // something to hold down.
        for (int n = 48; n < 72; n += 3)
            chord.push_back ({ 0, noteOn (n) });
        const auto out = player.play (24000, chord);
        // Only the second half is measured, when the attack of the chord is over.
        peaks[i] = out.getMagnitude (0, 12000, 12000);
        processor.reset();
    }
    EXPECT_GT (peaks[0], 0.0f);
    EXPECT_LT (peaks[1], peaks[0]);
}

TEST_F (BlockRendering, AFadeOutSilencesAPlayingNoteUntilTheFadeIn)
{
    auto& p = createPrepared();
    BlockPlayer player (p, blockSize);
    player.play (4800, { { 0, noteOn (60) } });
    // The rate is the change per sample, so the fade lasts a quarter of a second: 12000 samples at
    // 48000. The checks keep some distance on both sides of that point.
    p.setOutputFade (1.0f, -1.0f / (float) (rate * 0.25));
    const auto fading = player.play (24000);
    EXPECT_FALSE (isSilent (fading, 0, 11000));
    EXPECT_TRUE (isSilent (fading, 12100));

    // An eighth of a second, 6000 samples at 48000. The note was never released, so it must be
    // heard again once the fade is back up.
    p.setOutputFade (0.0f, 1.0f / (float) (rate * 0.125));
    const auto back = player.play (9600);
    EXPECT_FALSE (isSilent (back, 6000));
    EXPECT_EQ (p.getFadeLevel(), 1.0f);
    // A finished fade stops exactly at 1 and clears its rate, so later blocks don't move the level
    // any further.
    EXPECT_EQ (p.getFadeRate(), 0.0f);
}

TEST_F (BlockRendering, AnIdleZoneStopsRenderingAndANewNoteWakesIt)
{
    auto& p = createPrepared();
    BlockPlayer player (p, 512);
    player.play (4800, { { 0, noteOn (60) }, { 2400, noteOff (60) } });
    // Blocks of 512 make fewer than 500 turns here, so the counter checked below has to advance by
    // samples. The length leaves about 50000 samples for the note's release before the count must
    // be complete.
    player.play (250000);
    EXPECT_GE (p.getSynth().idleCounter[0], 199999);
    EXPECT_TRUE (p.getSynth().amplitudeBanks[0].idle);

    // Event positions count from the player's start, not from this call, so position has to be
    // added.
    const auto out = player.play (4800, { { player.position + 100, noteOn (60) } });
    EXPECT_FALSE (isSilent (out, 100));
    EXPECT_EQ (p.getSynth().idleCounter[0], 0);
}

TEST_F (BlockRendering, NothingIsAllocatedWhileNotesControllersAndProgramChangesArrive)
{
    auto& p = createPrepared();
    parameter (Layout::zoneParameter (0, SynthCore::filterFreqValue)).remoteCC = 74;
    // MIDI controllers end at 127, so 200 is a number that no event can carry; building the map
    // has to cope with it.
    parameter (Layout::zoneParameter (0, SynthCore::filterRezoValue)).remoteCC = 200;
    p.rebuildMidiRemoteMap();
    BlockPlayer player (p, blockSize);
    player.play (blockSize * 8, { { 0, noteOn (60) } });   // warm-up
    // Only what comes after the warm-up counts, so buffers that grow once at the first blocks
    // don't fail the test.
    player.allocations = 0;

    const int presetNext = p.getDataFiles()->controllers.get (MControllerSettings::presetNext);
    std::vector<ScriptedEvent> script;
    for (int i = 0; i < 200; ++i)
    {
        // A step of 97 samples doesn't divide into the usual block sizes, so the events fall on
        // ever different places in a block.
        const int at = player.position + i * 97;
        script.push_back ({ at, noteOn (48 + i % 30) });
        script.push_back ({ at + 11, juce::MidiMessage::controllerEvent (1, 74, i % 128) });
        script.push_back ({ at + 13, juce::MidiMessage::aftertouchChange (1, 60, i % 128) });
        script.push_back ({ at + 17, juce::MidiMessage::pitchWheel (1, (i * 331) % 16384) });
        // Each note is released 15 rounds after it began: 63 starts in round 15 and its note off
        // comes in round 30. About 15 notes are therefore held at any time.
        script.push_back ({ at + 40, noteOff (48 + (i + 15) % 30) });
        // Ten program changes, in rounds 0, 20 and so on up to 180, arrive while notes are held.
        if (i % 20 == 0)
            script.push_back ({ at + 50, juce::MidiMessage::controllerEvent (1, presetNext, 1) });
        // This runs while the script is being built, so the parameter is already waiting for a
        // controller when the first block plays.
        if (i == 100)
            MEditorModel (p).setLearnParameter (Layout::zoneParameter (0, SynthCore::filterSmoothValue));
    }
    // The earliest controller in the script is 74, at offset 11 of round 0, ahead of the program
    // controller at 50. That is why 74 is expected in the settings below.
    p.getDataFiles()->controllers.setLearnTarget (2);   // the first controller becomes "Data Shift", written to the settings
    script.push_back ({ player.position + 5000, juce::MidiMessage::controllerEvent (1, 123, 0) });
    player.play (200 * 97 + 100, script);

    EXPECT_EQ (player.allocations, 0);
    EXPECT_GT (player.blocksRendered, 0);
    // These results may come after play has returned, so they are waited for instead of being read
    // at once.
    EXPECT_TRUE (waitFor ([&] { return p.getCurrentProgram() > 0; })) << "the program controllers were carried out";
    EXPECT_TRUE (waitFor ([&] { return p.getDataFiles()->settings.mainSettings->getIntValue ("Data Shift") == 74; }));
    const int learnt = Layout::zoneParameter (0, SynthCore::filterSmoothValue);
    EXPECT_TRUE (waitFor ([&] { return parameter (learnt).remoteCC >= 0; })) << "learnt";
}

TEST_F (BlockRendering, EveryWholeStepOfChannelOctaveAndTuneActsAsItself)
{
    auto& p = createPrepared();
    BlockPlayer player (p, blockSize);
    for (int channel = 0; channel <= 16; ++channel)
    {
        setZoneValue (0, SynthCore::channelValue, (float) channel);
        // A block has to be rendered before the synth is asked, so that it has taken over the new
        // zone values.
        player.play (blockSize);
        EXPECT_TRUE (p.getSynth().zoneTakesChannel (0, channel == 0 ? 5 : channel)) << channel;
        if (channel > 0)
        {
            // The next channel up, with 16 wrapping to 1, must be refused.
            EXPECT_FALSE (p.getSynth().zoneTakesChannel (0, channel % 16 + 1)) << channel;
        }
    }
    for (int o = -6; o <= 6; ++o)
        for (int t = -12; t <= 12; ++t)
        {
            setZoneValue (0, SynthCore::octaveValue, (float) o);
            setZoneValue (0, SynthCore::tuneValue, (float) t);
            player.play (blockSize);
            // The ends of the range reach the limits: 60 + 72 + 12 = 144 is held at 127, and 60 -
            // 72 - 12 = -24 at 0.
            ASSERT_EQ (p.getSynth().transposeNote (0, 60), juce::jlimit (0, 127, 60 + 12 * o + t)) << o << " " << t;
        }
}

TEST_F (BlockRendering, AGarbageWavebankIsToldOnceAndTheBanksBesideItPlayOn)
{
    // Every zone of every default program names "Saws 1": its garbage costs its own waveforms only.
    const auto bad = product.getChildFile ("Wavebanks/Saws 1.MirvoWavebank");
    // The file is spoilt before the processor is created, so its first loading already meets the
    // garbage.
    ASSERT_TRUE (bad.replaceWithText ("garbage, no wavebank"));
    auto& p = createPrepared();
    p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::masterLimiterValue] = 0.0f;
    BlockPlayer player (p, blockSize);
    const auto out = player.play (4096, { { 0, noteOn (69) } });
    // firstSound gives a negative number when nothing is heard.
    EXPECT_GE (firstSound (out), 0) << "the program's own wavebank plays";

    // Messages are queued, so they have to be delivered before the list can be compared.
    deliverMessages();
    EXPECT_EQ (messages, juce::StringArray ("Error Loading Wavebank!|Saws 1\n" + bad.getFullPathName()
                                            + ": not a wavebank file (wrong header)"))
        << "one message for the file, not one per zone";
    EXPECT_TRUE (logged ("refused " + bad.getFullPathName() + ": not a wavebank file (wrong header)"));
}

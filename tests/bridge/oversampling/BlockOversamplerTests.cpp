/*
 * Runs blocks through BlockOversampler with a fake plug-in in place of the hosted one and compares
 * the result with a separately computed reference. For each block, process() hands the fake a
 * stretched copy, the fake records it and may change it, and the filtered result comes back in the
 * block. Reference then filters the same plug-in output with its own cascades. Both sides carry
 * filter state from block to block, so a reference must be fed every block its oversampler has
 * processed, in the same order.
 */
#include "bridge/oversampling/BlockOversampler.h"
#include "ReferenceLowPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr int blockSamples = 64;

    /** A stand-in for the hosted plug-in: keeps what it was given, then lets `effect` change the buffers. */
    struct FakePlugin
    {
        // Counts over the fake's whole life, while seen and seenMidi hold only the latest call.
        int calls = 0;
        std::vector<std::vector<float>> seen;
        std::vector<std::pair<int, int>> seenMidi;   // position, first data byte
        // May stay empty, in which case the plug-in returns its input unchanged and seen is also
        // its output.
        std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)> effect;

        BlockOversampler::PluginCall call()
        {
            // The returned function holds a pointer to this object, so the fake must stay in place
            // for as long as the function is used.
            return [this] (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
            {
                ++calls;
                // The copy is made before effect runs, so seen is what the plug-in was given, not
                // what it returned. A test whose effect changes the audio must work out the output
                // itself before it asks the reference.
                seen.assign ((size_t) audio.getNumChannels(), {});
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    seen[(size_t) c].assign (audio.getReadPointer (c), audio.getReadPointer (c) + audio.getNumSamples());
                seenMidi.clear();
                for (const auto event : midi)
                    seenMidi.emplace_back (event.samplePosition, event.data[0]);
                if (effect)
                    effect (audio, midi);
            };
        }
    };

    /** One channel of a test signal: a sine on channel 0, a coarse sawtooth on the others. */
    float signal (int channel, long n)
    {
        // The channels differ, so swapped ones are noticed. The sawtooth repeats every 17 samples,
        // which does not divide 64, so successive blocks differ too and a repeated or skipped
        // block shows up.
        return channel == 0 ? 0.8f * (float) std::sin (0.37 * (double) n) : (float) (n % 17) / 17.0f - 0.5f;
    }

    void fill (juce::AudioBuffer<float>& block, int channels, long start)
    {
        // start is the block's position in the endless signal; moving it on by the block length
        // joins the blocks without a jump.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, signal (c, start + i));
    }

    /** The reference: each channel's double cascade run over what the plug-in returned, read at the last
        sample of every group of `factor`. */
    struct Reference
    {
        // One cascade for each channel, kept between calls, because its state is what the next
        // block's output depends on.
        std::vector<ReferenceLowPass::Cascade> channels;

        std::vector<double> expect (int channel, const std::vector<float>& pluginOutput, int factor, double fs)
        {
            // A channel seen for the first time gets a cascade at rest; the existing ones keep
            // their state.
            if ((int) channels.size() <= channel)
                channels.resize ((size_t) channel + 1);
            auto& cascade = channels[(size_t) channel];
            cascade.setRate ((double) (float) fs);
            std::vector<double> out;
            for (size_t k = 0; k < pluginOutput.size(); ++k)
            {
                // Every sample goes through the filter, also those whose output is not kept, since
                // each one changes the state. With factor 4 the outputs at k = 3, 7, 11 and so on
                // are kept, so 256 samples give 64.
                const double y = cascade.run (pluginOutput[k]);
                if ((int) (k % (size_t) factor) == factor - 1)
                    out.push_back (y);
            }
            return out;
        }
    };

    void expectNear (const juce::AudioBuffer<float>& block, int channel, const std::vector<double>& expected)
    {
        // A wrong length ends only this helper, not the test that called it, and keeps the loop
        // from reading past expected.
        ASSERT_EQ ((int) expected.size(), block.getNumSamples());
        double worst = 0.0;
        for (int j = 0; j < block.getNumSamples(); ++j)
            worst = std::max (worst, std::abs ((double) block.getSample (channel, j) - expected[(size_t) j]));
        // The bound is a tolerance on the largest difference, as the block holds floats and the
        // reference is calculated in double.
        EXPECT_LT (worst, 1.0e-4) << "channel " << channel;
    }
}

TEST (BlockOversampler, ThePluginSeesTheHeldBlockAndEveryFactorThFilteredSampleComesBack)
{
    for (double rate : { 44100.0, 48000.0 })
        for (int factor : { 2, 4, 6, 8, 12 })
        {
            SCOPED_TRACE (testing::Message() << rate << " x " << factor);
            BlockOversampler oversampler;
            FakePlugin plugin;
            Reference reference;
            juce::AudioBuffer<float> block (2, blockSamples);
            for (int b = 0; b < 3; ++b)   // the filters carry their state from block to block
            {
                const long start = (long) b * blockSamples;
                fill (block, 2, start);
                juce::MidiBuffer midi;
                ASSERT_TRUE (oversampler.process (block, 2, midi, factor, rate, 2, plugin.call()));

                ASSERT_EQ (plugin.seen.size(), 2u);
                for (int c = 0; c < 2; ++c)
                {
                    const auto& held = plugin.seen[(size_t) c];
                    ASSERT_EQ ((int) held.size(), blockSamples * factor);
                    // Whole-number division maps each group of factor samples to one input sample:
                    // with factor 4, k = 0 to 3 all hold sample 0 and k = 4 starts sample 1. The
                    // comparison is exact because holding does no arithmetic.
                    for (size_t k = 0; k < held.size(); ++k)
                        ASSERT_EQ (held[k], signal (c, start + (long) k / factor)) << "channel " << c << " at " << k;
                    // The cascade runs at the stretched rate, for example 2 x 44100 = 88200,
                    // because it filters before samples are dropped.
                    expectNear (block, c, reference.expect (c, held, factor, factor * rate));
                }
            }
            // Still two after three blocks: filters belong to channels and are not added anew with
            // each block.
            EXPECT_EQ (oversampler.getNumFilters(), 2);
            EXPECT_EQ (plugin.calls, 3);
        }
}

TEST (BlockOversampler, ASilentBlockReachesThePluginSilentAndItsOwnOutputComesBackFiltered)
{
    // A loud block first leaves the reused stretch buffer full; silent blocks, marked clear or just zero,
    // must still reach the plug-in as silence, while what the plug-in makes (a synthesizer's notes) returns.
    for (bool markedClear : { true, false })
    {
        SCOPED_TRACE (markedClear ? "marked clear" : "zeros");
        BlockOversampler oversampler;
        FakePlugin plugin;
        Reference reference;
        juce::AudioBuffer<float> block (2, blockSamples);
        juce::MidiBuffer midi;
        fill (block, 2, 0);
        ASSERT_TRUE (oversampler.process (block, 2, midi, 4, 44100.0, 2, plugin.call()));
        // The result is not needed, but the call is: it brings the reference to the state that the
        // oversampler's filters have after the loud block. Without it the comparison below would
        // start from rest and miss the decay.
        for (int c = 0; c < 2; ++c)
            reference.expect (c, plugin.seen[(size_t) c], 4, 176400.0);

        if (markedClear)
            block.clear();
        else
            for (int c = 0; c < 2; ++c)
                std::fill_n (block.getWritePointer (c), blockSamples, 0.0f);
        // Checks the set-up. Asking for a write pointer takes the cleared mark away, so the second
        // variant really is a buffer of zeros without the mark.
        ASSERT_EQ (block.hasBeenCleared(), markedClear);
        plugin.effect = [] (juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
        {
            for (int c = 0; c < audio.getNumChannels(); ++c)
                juce::FloatVectorOperations::add (audio.getWritePointer (c), 0.5f, audio.getNumSamples());
        };
        ASSERT_TRUE (oversampler.process (block, 2, midi, 4, 44100.0, 2, plugin.call()));

        // The block now holds sound, and a mark left on it would let later JUCE calls treat it as
        // silence.
        EXPECT_FALSE (block.hasBeenCleared());
        for (int c = 0; c < 2; ++c)
        {
            for (float x : plugin.seen[(size_t) c])
                ASSERT_EQ (x, 0.0f);
            // The plug-in got zeros and added 0.5, so its output is 64 x 4 = 256 samples of 0.5.
            // The expected result also contains the loud block's fading rest from the filters.
            expectNear (block, c, reference.expect (c, std::vector<float> ((size_t) blockSamples * 4, 0.5f), 4, 176400.0));
        }
    }
}

TEST (BlockOversampler, MidiPositionsScaleInOrderAndThePluginsMidiReplacesTheBlocks)
{
    struct Case
    {
        int factor;
        std::vector<int> positions, expected;
    };
    // Positions are multiplied by the factor: 63 x 2 = 126 and 40 x 12 = 480. Events that share a
    // position still share one afterwards. Half the largest int times 8 does not fit and becomes
    // the largest int.
    const Case cases[] = {
        { 2, { 0, 3, 3, 63 }, { 0, 6, 6, 126 } },
        { 12, { 1, 1, 1, 40 }, { 12, 12, 12, 480 } },
        // A peer's position far outside the block is kept inside int rather than overflowing.
        { 8, { 5, std::numeric_limits<int>::max() / 2 }, { 40, std::numeric_limits<int>::max() } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        BlockOversampler oversampler;
        FakePlugin plugin;
        juce::AudioBuffer<float> block (1, blockSamples);
        block.clear();
        juce::MidiBuffer midi;
        for (size_t i = 0; i < c.positions.size(); ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (int) i, (juce::uint8) 100), c.positions[i]);
        // The fake throws the notes away and leaves a single controller event, so anything else
        // found in midi afterwards would be left over from the block.
        plugin.effect = [] (juce::AudioBuffer<float>&, juce::MidiBuffer& out)
        {
            out.clear();
            out.addEvent (juce::MidiMessage::controllerEvent (2, 7, 99), 5);
        };
        ASSERT_TRUE (oversampler.process (block, 1, midi, c.factor, 48000.0, 1, plugin.call()));

        ASSERT_EQ (plugin.seenMidi.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (plugin.seenMidi[i].first, c.expected[i]);
            EXPECT_EQ (plugin.seenMidi[i].second, 0x90) << "note " << i << " kept its order";
        }
        ASSERT_EQ (midi.getNumEvents(), 1);
        const auto out = *midi.begin();
        // The plug-in's position comes back as it was set, not divided by the factor; this holds
        // for all three factors here.
        EXPECT_EQ (out.samplePosition, 5);
        EXPECT_EQ (out.getMessage().getControllerValue(), 99);
    }
}

// On false the caller has to run the plug-in itself, so process() must refuse before it has any
// effect: no plug-in call, no filter created, audio and MIDI unchanged. The list covers fractions,
// whole numbers between and above the supported ones, and NaN and infinity, which must not reach a
// conversion to int.
TEST (BlockOversampler, FactorsOtherThanTheSupportedOnesAboveOneLeaveTheBlockToTheCaller)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double factor : { 1.0, 0.0, 0.5, -2.0, 1.5, 2.5, 3.0, 5.0, 16.0, 32767.0,
                           std::numeric_limits<double>::quiet_NaN(), inf })
    {
        SCOPED_TRACE (factor);
        BlockOversampler oversampler;
        FakePlugin plugin;
        juce::AudioBuffer<float> block (2, blockSamples);
        fill (block, 2, 0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

        EXPECT_FALSE (oversampler.process (block, 2, midi, factor, 44100.0, 2, plugin.call()));
        EXPECT_EQ (plugin.calls, 0);
        EXPECT_EQ (oversampler.getNumFilters(), 0);
        EXPECT_EQ (midi.getNumEvents(), 1);
        for (int i = 0; i < blockSamples; ++i)
            ASSERT_EQ (block.getSample (1, i), signal (1, i));
    }
}

TEST (BlockOversampler, FiltersAreAddedPerChannelAndKeepTheirState)
{
    BlockOversampler oversampler;
    FakePlugin plugin;
    Reference reference;
    juce::AudioBuffer<float> block (1, blockSamples);
    juce::MidiBuffer midi;
    long start = 0;

    // start is shared by all runs, so the signal goes on across changes of the channel count. The
    // plug-in gets the larger of the two counts, but only the block's own channels are compared,
    // as only they come back.
    auto run = [&] (int channels, int pluginChannels)
    {
        fill (block, channels, start);
        ASSERT_TRUE (oversampler.process (block, channels, midi, 2, 44100.0, pluginChannels, plugin.call()));
        ASSERT_EQ ((int) plugin.seen.size(), std::max (channels, pluginChannels));
        for (int c = 0; c < channels; ++c)
            expectNear (block, c, reference.expect (c, plugin.seen[(size_t) c], 2, 88200.0));
        start += blockSamples;
    };

    for (int b = 0; b < 3; ++b)
        run (1, 1);
    EXPECT_EQ (oversampler.getNumFilters(), 1);

    // A stereo block after mono ones: channel 0 goes on from its state, channel 1 starts at rest.
    block.setSize (2, blockSamples);
    // The reference creates its second cascade at this block as well, so both sides start channel
    // 1 from rest at the same moment.
    run (2, 2);
    EXPECT_EQ (oversampler.getNumFilters(), 2);

    // A plug-in with four channels on a stereo link gets four, the extra ones silent, and what it writes
    // there stays in its own buffer.
    plugin.effect = [] (juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
    {
        for (int c = 2; c < audio.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), 9.0f, audio.getNumSamples());
    };
    // The loud 9.0 is written to channels 2 and 3 after the fake has copied its input, so seen
    // still shows what they held on arrival. If they leaked into the block, the comparison inside
    // run would fail.
    run (2, 4);
    for (int c = 2; c < 4; ++c)
        for (float x : plugin.seen[(size_t) c])
            ASSERT_EQ (x, 0.0f);
    EXPECT_EQ (oversampler.getNumFilters(), 2);
    EXPECT_EQ (block.getNumChannels(), 2);

    // A block of no channels (its one-channel buffer) and a channel count past the buffer's own.
    juce::AudioBuffer<float> single (1, blockSamples);
    fill (single, 1, 0);
    // Zero channels on both sides give the plug-in a buffer without channels, although the block's
    // own buffer has one; that one must come back as it was.
    ASSERT_TRUE (oversampler.process (single, 0, midi, 2, 44100.0, 0, plugin.call()));
    EXPECT_TRUE (plugin.seen.empty());
    EXPECT_EQ (single.getSample (0, 7), signal (0, 7)) << "no channel of the block was filtered";
    // Five channels are asked for and the buffer has one, so the count is cut to 1 instead of
    // reading channels that do not exist.
    ASSERT_TRUE (oversampler.process (single, 5, midi, 2, 44100.0, 0, plugin.call()));
    EXPECT_EQ (plugin.seen.size(), 1u);
}

TEST (BlockOversampler, AFactorChangeKeepsTheFiltersStates)
{
    BlockOversampler oversampler;
    FakePlugin plugin;
    juce::AudioBuffer<float> block (1, blockSamples);
    juce::MidiBuffer midi;
    // 20 blocks of 64 samples at factor 4 are 5120 filter steps on a constant 1, enough for the
    // output to settle within 0.0001 of it.
    for (int b = 0; b < 20; ++b)
    {
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, blockSamples);
        ASSERT_TRUE (oversampler.process (block, 1, midi, 4, 44100.0, 1, plugin.call()));
    }
    EXPECT_NEAR (block.getSample (0, blockSamples - 1), 1.0f, 1.0e-4f);

    // At rest, the filter's first output on a constant 1 is a small fraction of it; a settled one is near 1.
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, blockSamples);
    ASSERT_TRUE (oversampler.process (block, 1, midi, 2, 44100.0, 1, plugin.call()));
    EXPECT_EQ (oversampler.getNumFilters(), 1);
    // Had the change from 4 to 2 reset or replaced the filter, this first sample would be close to
    // 0.
    EXPECT_GT (block.getSample (0, 0), 0.5f);

    // The counter-check: the same block and factor on an oversampler at rest stay below 0.5, which
    // shows that the bound above does tell a kept state from a new one. The block is filled again
    // because process() has overwritten it.
    BlockOversampler fresh;
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, blockSamples);
    ASSERT_TRUE (fresh.process (block, 1, midi, 2, 44100.0, 1, plugin.call()));
    EXPECT_LT (block.getSample (0, 0), 0.5f);
}

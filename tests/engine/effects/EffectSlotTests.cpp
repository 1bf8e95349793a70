/*
 * Runs hosted effect slots and the built-in dual reverb slot beside plain instances of the same
 * plug-ins and compares the samples they give. A test takes a slot from the fixture, calls
 * prepare, which loads the plug-in, then sets values and sends blocks through process. What the
 * loader wants to tell the user lands in the fixture's message list once deliverMessages has run.
 * The closing test swaps the fixture's slots for an owner with lists of its own, to see where
 * createEffectSlot puts a new slot.
 */
#include "engine/effects/MEffectPluginLoader.h"
#include "engine/effects/MEffectSlots.h"
#include "tests/support/EffectFolderFixture.h"

using EffectSlot = EffectFolderFixture;

namespace
{
    // A slot and its reference have to be prepared with the same rate and block size, or their
    // outputs could not be compared bit for bit.
    constexpr int rate = 44100;
    constexpr int block = 512;

    // Loads the plug-in through the loader alone, with no slot around it, so its output is the
    // pure effect. The result can be null, so callers check it first.
    std::unique_ptr<juce::AudioPluginInstance> reference (MirvoDataFiles& files, const mirvo::PluginDescription& d)
    {
        return MEffectPluginLoader::createPrepared (files.plugins.formatManager.get(), d, rate, block, nullptr);
    }

    // Compares raw bytes, so 0.0 and -0.0 count as different and equal NaN patterns as the same.
    // The length comes from a, so b needs two channels at least as long.
    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < 2; ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }
}

TEST_F (EffectSlot, OnAndDryMixDecideBetweenInputAndEffectOutput)
{
    const auto echo = described ("Aero Hall Echo");
    struct Case { float on, dryMix; enum { input, effect, blend } expect; };
    const Case cases[] = {
        { 0.999f, 0.3f, Case::input },   // only exactly 1.0 switches it on
        { 0.0f, 0.0f, Case::input },
        { 1.0f, 1.0f, Case::input },
        { 1.0f, 0.0f, Case::effect },
        { 1.0f, 0.25f, Case::blend },
    };
    // Slot and reference are made anew for each case, so both start without a tail from the case
    // before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("on ") + juce::String (c.on) + " dryMix " + juce::String (c.dryMix));
        auto slot = hostedSlot (echo.createIdentifierString());
        slot->prepare (rate, block, nullptr);
        ASSERT_TRUE (slot->isLoaded());
        auto wet = reference (*files, echo);
        ASSERT_NE (wet, nullptr);
        slot->on = c.on;
        slot->dryMix = c.dryMix;
        juce::MidiBuffer midi;
        // An echo's output depends on earlier blocks, so the reference gets every block too, even
        // in cases that only compare with the input.
        for (int b = 0; b < 3; ++b)
        {
            const auto input = testSignal (block, b + 1);
            auto processed = input;
            slot->process (processed);
            auto effect = input;
            wet->processBlock (effect, midi);
            switch (c.expect)
            {
                case Case::input:  EXPECT_TRUE (sameBits (processed, input)); break;
                // The second check makes sure the effect changes the signal; otherwise a slot that
                // merely passed its input on would succeed here.
                case Case::effect: EXPECT_TRUE (sameBits (processed, effect)); EXPECT_GT (maxDifference (effect, input), 1e-3f); break;
                // dryMix is the input's share: at 0.25, an input sample of 0.4 and an effect
                // sample of 0.8 give 0.1 + 0.6 = 0.7.
                case Case::blend:
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < block; ++i)
                            ASSERT_NEAR (processed.getSample (ch, i),
                                         0.75f * effect.getSample (ch, i) + 0.25f * input.getSample (ch, i), 1e-6f);
                    break;
            }
        }
    }
}

TEST_F (EffectSlot, FindsThePluginByIdentifierThenByTheNameInsideIt)
{
    const auto echo = described ("Aero Hall Echo");
    struct Case { juce::String identifier; bool loads; };
    // The name is the text between the first and second "-", so "VST-Aero Hall-1-2" looks for
    // "Aero Hall", which must not match "Aero Hall Echo". The entry ending in 99 still loads, by
    // its name.
    const Case cases[] = {
        { echo.createIdentifierString(), true },
        { "VST-Aero Hall Echo-1a2b3c-" + mirvo::PluginDescription::toHex32 (echo.uid), true },   // file hash changed
        { "VST-Aero Hall Echo-1a2b3c-99", true },
        { "VST-Aero Hall Echo", true },            // no further "-": the rest is the name
        { "VST-Aero Hall-1-2", false },            // names match exactly only
        { "VST-Nothing Here-1-2", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifier);
        // The list lasts through the whole test, so a message from one case would otherwise be
        // counted in the next.
        messages.clear();
        auto slot = hostedSlot (c.identifier);
        slot->prepare (rate, block, nullptr);
        deliverMessages();
        EXPECT_EQ (slot->isLoaded(), c.loads);
        if (c.loads)
            EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
        else
            EXPECT_EQ (messages.joinIntoString ("\n"), "Error! Could Not Find Plugin|" + c.identifier);
    }
    EXPECT_EQ (MEffectPluginLoader::nameKeyOf ("VST-A-B-C"), "A");
    // Without any "-" there is no name part, and the key is empty.
    EXPECT_EQ (MEffectPluginLoader::nameKeyOf ("A"), "");
}

TEST_F (EffectSlot, APluginWhoseFileIsGoneGivesItsBoxAndNoInstance)
{
    const auto quad = described ("Aero Hall Quad");
    // The plug-in stays in the list while its file goes, so the identifier is still found and the
    // failure comes from loading. That gives another box title than an identifier nothing matches.
    ASSERT_TRUE (juce::File (quad.fileOrIdentifier).deleteFile());
    auto slot = hostedSlot (quad.createIdentifierString());
    slot->prepare (rate, block, nullptr);
    deliverMessages();
    EXPECT_FALSE (slot->isLoaded());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Error Loading Plugin|"));
    EXPECT_TRUE (messages[0].endsWith ("\n" + quad.fileOrIdentifier)) << messages[0];

    // A slot without an instance must leave the buffer exactly as it was, so a failed load passes
    // the sound through.
    auto buffer = testSignal (block);
    const auto before = buffer;
    slot->process (buffer);
    EXPECT_TRUE (sameBits (buffer, before));
}

TEST_F (EffectSlot, ForwardsParametersProgramsAndStateAndReadsEmptyWhileUnloaded)
{
    auto slot = hostedSlot (described ("Reverb DX Light").createIdentifierString());
    // Checks an index that no parameter answers to, either because nothing is loaded or because it
    // is out of range. The closing setParameter has no result to compare; it only has to return.
    auto checkEmpty = [&] (MEffectsDetails& s, int index)
    {
        EXPECT_EQ (s.getParameter (index), 0.0f);
        EXPECT_EQ (s.getParameterName (index), "");
        EXPECT_EQ (s.getParameterLabel (index), "");
        EXPECT_EQ (s.getParameterText (index), "");
        s.setParameter (index, 0.5f);
    };
    EXPECT_EQ (slot->getNumParameters(), 0);
    EXPECT_EQ (slot->getNumPrograms(), 0);
    checkEmpty (*slot, 0);
    // With no plug-in to ask, getState leaves the empty block empty.
    juce::MemoryBlock nothing;
    slot->getState (nothing);
    EXPECT_EQ (nothing.getSize(), 0u);

    slot->prepare (rate, block, nullptr);
    ASSERT_TRUE (slot->isLoaded());
    ASSERT_EQ (slot->getNumParameters(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (slot->getParameterName (i).isNotEmpty()) << i;
        EXPECT_LE (slot->getParameterText (i).length(), MEffectVST::maxTextLength);
    }
    // -1 and 5 lie just outside the valid indices 0 to 4, and a loaded slot has to treat them like
    // an unloaded one.
    checkEmpty (*slot, -1);
    checkEmpty (*slot, 5);
    slot->setParameter (2, 0.25f);
    EXPECT_NEAR (slot->getParameter (2), 0.25f, 1e-6f);

    juce::MemoryBlock saved;
    slot->getState (saved);
    // The second slot is prepared before setState, so there is an instance to take the state.
    // Reading 0.25 back from it shows that the value travelled in the saved bytes.
    auto other = hostedSlot (slot->identifier);
    other->prepare (rate, block, nullptr);
    other->setState (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (other->getParameter (2), 0.25f, 1e-6f);

    slot->unload();
    EXPECT_FALSE (slot->isLoaded());
    EXPECT_EQ (slot->getNumParameters(), 0);
}

TEST_F (EffectSlot, LoadedSlotsArePreparedAgainForANewRateOrBlockSize)
{
    auto hosted = hostedSlot (described ("Reverb DX Light").createIdentifierString());
    auto dual = dualSlot();
    struct Case { int rate, blockSize, expectedBlockSize; };
    // The last case asks for blocks of 1 sample and expects 4, the smallest size the instances are
    // prepared for here.
    const Case cases[] = { { 44100, 512, 512 }, { 48000, 512, 512 }, { 48000, 4096, 4096 }, { 96000, 1, 4 } };
    for (auto* slot : std::initializer_list<MEffectsDetails*> { hosted.get(), dual.get() })
    {
        // Holds the instances seen in the previous case. It is empty in a slot's first case, which
        // therefore has nothing to compare and only records them.
        std::vector<juce::AudioPluginInstance*> instances;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (slot->type + " " + juce::String (c.rate) + " " + juce::String (c.blockSize));
            slot->prepare (c.rate, c.blockSize, nullptr);
            ASSERT_TRUE (slot->isLoaded());
            std::vector<juce::AudioPluginInstance*> now;
            // A hosted slot has one instance and the dual slot two, and each of them must have the
            // new rate and block size.
            if (auto* h = dynamic_cast<MEffectVST*> (slot))
                now = { h->instance.get() };
            else
                now = { dual->instances[0].get(), dual->instances[1].get() };
            if (! instances.empty())
            {
                EXPECT_EQ (now, instances) << "prepared again, not loaded again";
            }
            instances = now;
            for (auto* instance : now)
            {
                EXPECT_EQ (instance->getSampleRate(), c.rate);
                EXPECT_EQ (instance->getBlockSize(), c.expectedBlockSize);
            }
            auto buffer = testSignal (c.expectedBlockSize);
            slot->process (buffer);
        }
    }
}

TEST_F (EffectSlot, DualEffectFeedsItsTwoReverbsWithClampedValues)
{
    struct Case { float preDelay, decay, cut, deviate; float left[3], right[3]; };
    // The left reverb gets each value clamped to 0 to 1, the right one the value plus half of
    // deviate, clamped after the sum. So 0.18 with deviate 0.1 gives 0.23 on the right, and 0.98
    // gives 1.03, held at 1.0. A value of -0.2 gives -0.15 and so 0.0; clamping before the sum
    // would give 0.05. NaN becomes 0.0 on both sides.
    const Case cases[] = {
        { 0.18f, 0.4f, 0.84f, 0.1f, { 0.18f, 0.4f, 0.84f }, { 0.23f, 0.45f, 0.89f } },
        { 0.98f, 0.99f, 1.0f, 0.1f, { 0.98f, 0.99f, 1.0f }, { 1.0f, 1.0f, 1.0f } },
        { -0.2f, 0.0f, 0.5f, 0.1f, { 0.0f, 0.0f, 0.5f }, { 0.0f, 0.05f, 0.55f } },
        { 0.5f, 0.5f, 0.5f, -2.0f, { 0.5f, 0.5f, 0.5f }, { 0.0f, 0.0f, 0.0f } },
        { std::nanf (""), 0.5f, 0.5f, 0.0f, { 0.0f, 0.5f, 0.5f }, { 0.0f, 0.5f, 0.5f } },
    };
    auto dual = dualSlot();
    dual->prepare (rate, block, nullptr);
    ASSERT_TRUE (dual->isLoaded());
    // Parameters 0 and 4 of both reverbs stand at 1.0 after prepare; the slot's own values go to
    // the three between them.
    for (auto& instance : dual->instances)
    {
        EXPECT_EQ (instance->getParameters()[0]->getValue(), 1.0f);
        EXPECT_EQ (instance->getParameters()[4]->getValue(), 1.0f);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preDelay) + " " + juce::String (c.deviate));
        const float values[] = { c.preDelay, c.decay, c.cut, c.deviate };
        for (int i = 0; i < 4; ++i)
            dual->setParameter (i, values[i]);
        // A block runs between setting and reading, so the check holds whether the slot passes its
        // values on at once or with the next block.
        auto buffer = testSignal (block);
        dual->process (buffer);
        for (int p = 0; p < 3; ++p)
        {
            // The slot's value p belongs to reverb parameter p + 1, because parameter 0 is not one
            // of the slot's values.
            EXPECT_NEAR (dual->instances[0]->getParameters()[p + 1]->getValue(), c.left[p], 1e-6f) << p;
            EXPECT_NEAR (dual->instances[1]->getParameters()[p + 1]->getValue(), c.right[p], 1e-6f) << p;
        }
    }
}

TEST_F (EffectSlot, DualEffectTakesLeftFromOneReverbAndRightFromTheOther)
{
    const auto dx = described ("Reverb DX Light");
    auto dual = dualSlot();
    dual->prepare (rate, block, nullptr);
    ASSERT_TRUE (dual->isLoaded());
    dual->dryMix = 0.0f;
    std::unique_ptr<juce::AudioPluginInstance> refs[2] = { reference (*files, dx), reference (*files, dx) };
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_NE (refs[k], nullptr);
        // The dual slot keeps its default values here, so the references are set by hand to match:
        // k = 0 is the left reverb and k = 1 the right, 0.05 higher, which is half of the default
        // deviate of 0.1.
        const float values[] = { 1.0f, 0.18f + 0.05f * k, 0.4f + 0.05f * k, 0.84f + 0.05f * k, 1.0f };
        for (int p = 0; p < 5; ++p)
            refs[k]->getParameters()[p]->setValue (values[p]);
    }
    juce::MidiBuffer midi;
    // The references have to see the same blocks in the same order as the slot, since their tails
    // carry over from block to block.
    for (int b = 0; b < 3; ++b)
    {
        const auto input = testSignal (block, b + 7);
        auto processed = input, left = input, right = input;
        dual->process (processed);
        refs[0]->processBlock (left, midi);
        refs[1]->processBlock (right, midi);
        // Only one channel of each reference counts: the left of the first and the right of the
        // second.
        EXPECT_EQ (std::memcmp (processed.getReadPointer (0), left.getReadPointer (0), sizeof (float) * block), 0);
        EXPECT_EQ (std::memcmp (processed.getReadPointer (1), right.getReadPointer (1), sizeof (float) * block), 0);
        EXPECT_GT (maxDifference (processed, input), 1e-3f);
    }

    // The reverbs still hold tails from the blocks above, so an exact match with the input shows
    // that none of it leaks through.
    dual->dryMix = 1.0f;
    const auto input = testSignal (block, 3);
    auto processed = input;
    dual->process (processed);
    EXPECT_TRUE (sameBits (processed, input));
    // dryMix goes back to 0 so that only the on value can keep the effect out; a slot that counted
    // 0.999 as on would return pure reverb.
    dual->dryMix = 0.0f;
    dual->on = 0.999f;
    dual->process (processed);
    EXPECT_TRUE (sameBits (processed, input));
}

TEST_F (EffectSlot, DualEffectSavesItsFourValuesAndReadsAtMostFour)
{
    auto dual = dualSlot();
    EXPECT_EQ (dual->identifier, "Reverb DX Light");
    EXPECT_EQ (dual->type, "INTERNAL");
    ASSERT_EQ (dual->getNumParameters(), 4);
    EXPECT_EQ (dual->getParameterName (3), "Deviate");
    EXPECT_EQ (dual->getParameterText (0), "0.180000");
    EXPECT_EQ (dual->getParameter (4), 0.0f);

    // The three old bytes show both behaviours: getState leaves them alone while nothing is
    // loaded, and later replaces them instead of appending.
    juce::MemoryBlock state ("old", 3);
    dual->getState (state);
    EXPECT_EQ (state.getSize(), 3u) << "no state while the reverbs are not loaded";
    dual->prepare (rate, block, nullptr);
    ASSERT_TRUE (dual->isLoaded());
    dual->getState (state);
    const juce::uint8 golden[] = { 0x04, 0, 0, 0, 0xec, 0x51, 0x38, 0x3e, 0xcd, 0xcc, 0xcc, 0x3e,
                                   0x3d, 0x0a, 0x57, 0x3f, 0xcd, 0xcc, 0xcc, 0x3d };
    EXPECT_EQ (state, juce::MemoryBlock (golden, sizeof (golden)));

    // Writes the count as given, whatever the number of floats after it, so a case can announce
    // more or fewer values than it holds.
    auto stateOf = [] (int count, std::initializer_list<float> values)
    {
        juce::MemoryOutputStream out;
        out.writeInt (count);
        for (float v : values)
            out.writeFloat (v);
        return out.getMemoryBlock();
    };
    struct Case { const char* what; juce::MemoryBlock bytes; std::vector<float> expected; };
    // Values beyond the fourth are ignored, and those that are not there keep their defaults. A
    // count of 4 followed by the single float 0.3 changes the first value only, and a negative
    // count changes none.
    const Case cases[] = {
        { "six floats", stateOf (6, { 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f }), { 0.5f, 0.6f, 0.7f, 0.8f } },
        { "two floats", stateOf (2, { 0.25f, 0.35f }), { 0.25f, 0.35f, 0.84f, 0.1f } },
        { "count above the data", stateOf (4, { 0.3f }), { 0.3f, 0.4f, 0.84f, 0.1f } },
        { "negative count", stateOf (-1, { 0.9f }), { 0.18f, 0.4f, 0.84f, 0.1f } },
        { "no whole count", juce::MemoryBlock ("\x04\x00", 2), { 0.18f, 0.4f, 0.84f, 0.1f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new slot for each case, so every value the state does not supply is still the default.
        auto fresh = dualSlot();
        fresh->prepare (rate, block, nullptr);
        fresh->setState (c.bytes.getData(), (int) c.bytes.getSize());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (fresh->getParameter (i), c.expected[(size_t) i]) << i;
    }

    // A dual slot under a name other than the built-in one has no parameters.
    MEffectVSTdual other ("Another Name", files.get(), files->plugins.formatManager.get());
    EXPECT_EQ (other.getNumParameters(), 0);
}

namespace
{
    // Holds lists for 2 by 4 zones and counts the change marks. The lists own the slots put in
    // them, so the pointers createEffectSlot returns are only borrowed.
    struct FakeOwner : MEffectSlotOwner
    {
        juce::OwnedArray<MEffectsDetails> effects[2][4];
        MirvoDataFiles* files = nullptr;
        int changes = 0;

        juce::OwnedArray<MEffectsDetails>* getZoneEffects (int p, int z) override
        {
            // Null for an index out of range is what makes createEffectSlot refuse the call.
            return juce::isPositiveAndBelow (p, 2) && juce::isPositiveAndBelow (z, 4) ? &effects[p][z] : nullptr;
        }
        MirvoDataFiles* getDataFiles() override { return files; }
        void markChanged() override { ++changes; }
    };
}

TEST_F (EffectSlot, CreateEffectSlotAppendsAnUnpreparedSlotOfTheType)
{
    FakeOwner owner;
    owner.files = files.get();
    auto* hosted = createEffectSlot (owner, "VST-Aero Hall Echo-1-2", "Echo", "PLUGIN", 1, 2);
    auto* dual = createEffectSlot (owner, "ignored", MEffectVSTdual::builtInName, "INTERNAL", 1, 2);
    // The name decides on the dual slot, not the type: "anything else" still gives one.
    auto* other = createEffectSlot (owner, "x", MEffectVSTdual::builtInName, "anything else", 0, 0);
    // 2 and 4 are each one past the last valid index, so no slot is made.
    EXPECT_EQ (createEffectSlot (owner, "x", "y", "PLUGIN", 2, 0), nullptr);
    EXPECT_EQ (createEffectSlot (owner, "x", "y", "PLUGIN", 0, 4), nullptr);

    ASSERT_EQ (owner.effects[1][2].size(), 2);
    EXPECT_EQ (owner.effects[1][2][0], hosted);
    EXPECT_EQ (owner.effects[1][2][1], dual);
    ASSERT_NE (dynamic_cast<MEffectVST*> (hosted), nullptr);
    EXPECT_EQ (hosted->identifier, "VST-Aero Hall Echo-1-2");
    EXPECT_EQ (hosted->name, "Echo");
    ASSERT_NE (dynamic_cast<MEffectVSTdual*> (dual), nullptr);
    EXPECT_EQ (dual->identifier, "Reverb DX Light");
    EXPECT_NE (dynamic_cast<MEffectVSTdual*> (other), nullptr);
    // Three slots were added; the two refused calls must not mark a change.
    EXPECT_EQ (owner.changes, 3);
    for (auto* slot : { hosted, dual })
    {
        EXPECT_FALSE (slot->isLoaded());
        EXPECT_EQ (slot->on, 1.0f);
        EXPECT_EQ (slot->dryMix, 0.5f);
        EXPECT_EQ (slot->program, 0);
        EXPECT_FALSE (slot->dirty);
    }
}

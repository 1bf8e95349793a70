/*
 * Checks how a bridge session takes in a saved state and how it makes one. A probe plug-in is set
 * to known values and its state captured; that state is then wrapped as versioned bytes, zipped,
 * or broken in several ways, and each result is applied to a fresh session. Learn entries, level,
 * program, pending factor and messages to the user show which parts arrived. The second test goes
 * the other way, from a live session to bytes and back through the state reader.
 */
#include "bridge/app/MThread2.h"
#include "bridge/link/BridgeState.h"
#include "bridge/link/BridgeZlib.h"
#include "BridgeTestPlugins.h"

#include <gtest/gtest.h>

using namespace BridgeTestPlugins;

namespace
{
    // A session with the probe loaded, whose messages to the user are collected in told instead of
    // being shown. The inform callback captures this, so an object must stay where it was built.
    struct ProbeSession
    {
        ProbeSession()
        {
            session.host.configure (probeUid(), 44100.0, nullptr, nullptr);
            EXPECT_TRUE (session.host.load (probePath()));
            session.inform = [this] (const juce::String& title, const juce::String& message)
            {
                told.add (title + " / " + message);
            };
        }

        int program()
        {
            // No valid program is -1, so a callback that did not run shows up as a failed
            // comparison; level() starts from -1 for the same reason.
            int p = -1;
            session.host.withPlugin ([&] (juce::AudioPluginInstance& i) { p = i.getCurrentProgram(); });
            return p;
        }

        float level()
        {
            float v = -1;
            session.host.withPlugin ([&] (juce::AudioPluginInstance& i) { v = i.getParameters()[0]->getValue(); });
            return v;
        }

        BridgeSession session;
        juce::StringArray told;
    };
}

TEST (BridgeStateApply, EachKindOfStateAppliesWhatItCarries)
{
    // A state of the probe with level 0.75 at program 9, taken from a bridge session.
    juce::MemoryBlock pluginState;
    {
        // Lives only in this block: the captured bytes are all that passes to the cases below.
        ProbeSession source;
        source.session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
        {
            p.getParameters()[0]->setValue (0.75f);
            p.setCurrentProgram (9);
            p.getStateInformation (pluginState);
        });
    }

    // Builds a complete versioned state, then overwrites its first four bytes with the tag. Both
    // tags thus carry identical fields, and any difference in the outcome comes from the tag
    // alone.
    auto versioned = [&] (const char* tag, double factor)
    {
        BridgeState s;
        s.learnList = { { 20, 0 } };
        s.pluginState = pluginState;
        s.oversamplingFactor = factor;
        // Differs from the 9 inside pluginState, so the program read back tells which of the two
        // was applied last.
        s.currentProgram = 33;
        auto bytes = s.toVersionedBytes();
        memcpy (bytes.getData(), tag, 4);
        return bytes;
    };
    auto zipped = [] (const juce::MemoryBlock& inner)
    {
        juce::MemoryBlock blob ("ZIP", 3);
        const auto stream = BridgeZlib::deflate (inner.getData(), inner.getSize());
        blob.append (stream.getData(), stream.getSize());
        return blob;
    };

    // A good stream with one byte of its middle changed (zlib's check catches it), and one cut short.
    auto damaged = zipped (versioned ("{V4}", 4.0));
    // XOR with a non-zero value changes the byte whatever it held, so the damage does not depend
    // on how the data was compressed.
    static_cast<char*> (damaged.getData())[damaged.getSize() / 2] ^= 0x5a;
    auto cutShort = zipped (versioned ("{V4}", 4.0));
    cutShort.setSize (cutShort.getSize() - 6);
    // Left unzipped, so no checksum stands in front of the field check; the count follows the four
    // tag bytes.
    auto unfitting = versioned ("{V4}", 4.0);
    static_cast<uint8_t*> (unfitting.getData())[7] = 0x40;   // a learn count far beyond the bytes

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        size_t learned;
        float level;
        int program;
        // 0.0 stands for no factor waiting to be applied.
        double pendingFactor;
        bool reported = false;
    };
    // A level of 0.5 at program 0 is the untouched probe, so those rows also show that a refused
    // state changes nothing.
    const Case cases[] {
        { "the plug-in's own state", pluginState, 0, 0.75f, 9, 0.0 },
        { "the plug-in's own state, zipped", zipped (pluginState), 0, 0.75f, 9, 0.0 },
        { "{V4}: program, then state, then the factor", zipped (versioned ("{V4}", 4.0)), 1, 0.75f, 9, 4.0 },
        { "{V4} with a factor not offered", zipped (versioned ("{V4}", 3.0)), 1, 0.75f, 9, 0.0 },
        { "another {V tag: no factor and no program", zipped (versioned ("{V3}", 4.0)), 1, 0.75f, 9, 0.0 },
        { "a zipped stream that does not inflate", juce::MemoryBlock ("ZIPnot zlib", 11), 0, 0.5f, 0, 0.0, true },
        { "a zipped stream damaged in its middle", damaged, 0, 0.5f, 0, 0.0, true },
        { "a zipped stream cut short", cutShort, 0, 0.5f, 0, 0.0, true },
        { "a versioned state whose fields do not fit", unfitting, 0, 0.5f, 0, 0.0, true },
        { "nothing", juce::MemoryBlock(), 0, 0.5f, 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        // A new session for each row, so that nothing applied by one can make the next one pass.
        ProbeSession target;
        MThread2::applyState (target.session, c.bytes);
        EXPECT_EQ (target.session.learn.size(), c.learned) << c.what;
        EXPECT_NEAR (target.level(), c.level, 1e-6) << c.what;
        EXPECT_EQ (target.program(), c.program) << c.what << " (the plug-in state's own program wins)";
        EXPECT_EQ (target.session.oversampling.pendingStateFactor(), c.pendingFactor) << c.what;
        // Compares the whole list, so a second message or an unexpected one fails too.
        EXPECT_EQ (target.told, c.reported ? juce::StringArray ("Warning! / Error Loading State Information")
                                           : juce::StringArray()) << c.what;
    }
}

TEST (BridgeStateApply, MadeStateCarriesLearnListFactorAndProgram)
{
    ProbeSession s;
    s.session.learn.append ({ { 0, 7 }, { 3, 9 } });
    s.session.host.withPlugin ([] (juce::AudioPluginInstance& p) { p.setCurrentProgram (12); });
    // Comes after the program change: the 12 expected below has to survive the reload.
    ASSERT_TRUE (s.session.host.reloadAtFactor (2.0));

    const auto blob = MThread2::makeState (s.session);
    ASSERT_GT (blob.getSize(), 3u);
    EXPECT_EQ (memcmp (blob.getData(), "ZIP", 3), 0);

    const auto state = BridgeState::accept (blob.getData(), blob.getSize());
    EXPECT_EQ (state.kind, BridgeState::Kind::versioned);
    // The pair order is reversed here: the session's { parameter 3, controller 9 } is stored as {
    // 9, 3 }.
    EXPECT_EQ (state.learnList, (std::vector<BridgeState::LearnEntry> { { 7, 0 }, { 9, 3 } }));
    EXPECT_EQ (state.oversamplingFactor, 2.0);
    EXPECT_EQ (state.currentProgram, 12);
    EXPECT_FALSE (state.pluginState.isEmpty());
}

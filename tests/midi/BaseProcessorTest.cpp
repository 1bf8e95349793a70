/*
 * Checks the MIDI processor base class through its public calls: passing a block through, turning
 * parameter values into text, and saving and restoring state. Most tests use a subclass that logs
 * parameterChanged, so they can check both the stored values and the order of the announcements.
 * State is a plain run of 8-byte doubles in parameter order, and the tests write to value or
 * linkedValue directly to set up what the base class then reads. Each test builds its own
 * processors, and the only shared data is a constant suffix.
 */
#include "MidiEventList.h"

#include <gtest/gtest.h>

namespace
{
/** A processor with any parameters, recording every parameterChanged call. */
class RecordingProcessor : public MMIDIProcessor
{
public:
    // Forwards its arguments unchanged, so a test can pass either the loose fields or a finished
    // MMIDIParameter.
    template <typename... Args>
    void add (Args&&... args) { addParameter (std::forward<Args> (args)...); }

    // Parameter i starts at value i within -10 to 10, so a restored value shows which slot it came
    // from.
    void addPlain (int count)
    {
        for (int i = 0; i < count; ++i)
            add ("P" + juce::String (i), (double) i, -10, 10, 1, 0, true, 0, "", "", "", "", false);
    }

    void parameterChanged (int index) override { calls.push_back (index); }

    std::vector<int> calls;
};

struct TextCase
{
    const char* what;
    MMIDIParameter parameter;
    double value;
    // Null means the text is too long for the table and is built in the test loop from longSuffix.
    const char* expected;
};

const juce::String longSuffix = juce::String::repeatedString ("a", 120);

TEST (MidiProcessorBase, ProcessLeavesTheBufferAsItWas)
{
    MMIDIProcessor p;
    const uint8_t sysex[] = { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 };
    // The sysex at 10 is listed after the pitch bend at 63, so the expected list takes the same
    // trip through a buffer instead of being compared with this one directly.
    MidiEvents in { noteOn (0, 60), controller (0, 7, 3), noteOff (5, 60), pitchBend (63, 9000),
                    MidiEvent { 10, std::vector<uint8_t> (std::begin (sysex), std::end (sysex)) } };
    auto expected = fromBuffer (toBuffer (in));
    EXPECT_EQ (processBlock (p, in, 64), expected);
}

// Note names put 60 at C3, so the octave is note / 12 - 2: 127 / 12 gives 10, hence G8. They drop
// the prefix but keep the suffix. Integer parameters truncate (-2.7 gives "-2"), while the others
// round to their decimals (0.256 gives "0.26"). A limit text replaces the number but still gets
// prefix and suffix, and the maximum's text wins when both limits are equal.
TEST (MidiProcessorBase, DisplayTexts)
{
    // Parameter fields: name, value, min, max, interval, ref, integer, decimals, texts at min/max, prefix, suffix, note name
    const TextCase cases[] = {
        { "key in learn mode", { "K", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true }, -1, "Learn" },
        { "middle C", { "K", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true }, 60, "C3" },
        { "lowest key zone", { "K", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true }, 36, "C1" },
        { "top note", { "K", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true }, 127, "G8" },
        { "sharp", { "K", 0, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true }, 61, "C#3" },
        { "note name truncates", { "K", 0, -1, 127, 1, 60, true, 0, "", "", "", "", true }, 60.9, "C3" },
        { "no note past 127", { "K", 0, -1, 200, 1, 60, true, 0, "", "", "", "", true }, 128, "" },
        { "note name takes no prefix", { "K", 0, -1, 127, 1, 60, true, 0, "", "", "P", "!", true }, 60, "C3!" },
        { "integer with suffix", { "Delay", 0, 0, 1000, 1, 500, true, 0, "", "", "", "ms", false }, 200, "200ms" },
        { "integer truncates towards zero", { "I", 0, -9, 9, 1, 0, true, 2, "", "", "", "", false }, -2.7, "-2" },
        { "decimals", { "F", 0, 0, 1, 0.01, 0, false, 2, "", "", "", "", false }, 0.256, "0.26" },
        { "decimals with prefix", { "F", 0, 0, 1, 0.01, 0, false, 2, "", "", "+", "", false }, 0.5, "+0.50" },
        { "no decimals rounds", { "Feedback", 0, 0, 100, 1, 50, false, 0, "", "", "", "%", false }, 33.6, "34%" },
        { "0.1 misses a 0.1 minimum", { "Rate", 0, 0.1, 1, 0.01, 0, false, 2, "Min", "", "", "", false }, 0.1, "0.10" },
        { "whole minimum matches", { "T", 0, 0, 1, 1, 0, true, 0, "Off", "On", "", "", false }, 0, "Off" },
        { "whole maximum matches", { "T", 0, 0, 1, 1, 0, true, 0, "Off", "On", "", "", false }, 1, "On" },
        { "maximum text before minimum text", { "T", 0, 0, 0, 1, 0, true, 0, "Lo", "Hi", "", "", false }, 0, "Hi" },
        { "prefix and suffix around a limit text", { "T", 0, 0, 1, 1, 0, true, 0, "Off", "On", "P", "s", false }, 0, "POffs" },
        { "suffix cut to 99 characters", { "S", 0, 0, 9, 1, 0, true, 0, "", "", "", longSuffix, false }, 3,
          nullptr },
    };

    RecordingProcessor p;
    for (auto& c : cases)
        p.add (c.parameter);
    // The table's parameters all start at 0; the value under test goes in directly, so fractions
    // such as 60.9 reach the text code as they are.
    for (int i = 0; i < (int) std::size (cases); ++i)
        p.parameters[i]->value = cases[i].value;

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        // The digit "3" plus 99 of the suffix's 120 characters.
        const juce::String expected = cases[i].expected != nullptr ? juce::String (cases[i].expected)
                                                                   : "3" + longSuffix.substring (0, 99);
        EXPECT_EQ (p.getParameterText (i), expected) << cases[i].what;
    }
    // An index just outside either end gives an empty text.
    EXPECT_EQ (p.getParameterText (-1), "");
    EXPECT_EQ (p.getParameterText ((int) std::size (cases)), "");
}

TEST (MidiProcessorBase, DisplayTextFollowsTheLinkedVariable)
{
    RecordingProcessor p;
    p.add ("T", 3, 0, 10, 1, 0, true, 0, "Off", "", "", "", false);
    // The linked 0 equals the minimum and shows "Off" although the parameter's own value is 3. The
    // later 7 shows without any further call, so the pointer is read each time the text is made.
    double linked = 0;
    p.parameters[0]->linkedValue = &linked;
    EXPECT_EQ (p.getParameterText (0), "Off");
    linked = 7;
    EXPECT_EQ (p.getParameterText (0), "7");
}

TEST (MidiProcessorBase, StateRoundTripAnnouncesEachParameterInOrder)
{
    RecordingProcessor p;
    p.addPlain (4);
    p.parameters[0]->value = 1.0;
    p.parameters[3]->value = -2.5;
    juce::MemoryBlock state;
    p.getState (state);
    // Four parameters at 8 bytes each; the first 8 must hold parameter 0's 1.0, lowest byte first.
    ASSERT_EQ (state.getSize(), 32u);
    const uint8_t one[] = { 0, 0, 0, 0, 0, 0, 0xf0, 0x3f };
    EXPECT_EQ (std::memcmp (state.getData(), one, 8), 0);

    RecordingProcessor q;
    q.addPlain (4);
    // 99 lies outside the -10 to 10 range, so a slot that was not restored stands out.
    for (auto* param : q.parameters)
        param->value = 99;
    q.setState (state.getData(), (int) state.getSize());
    EXPECT_EQ (q.calls, (std::vector<int> { 0, 1, 2, 3 }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (q.parameters[i]->value, p.parameters[i]->value);
}

TEST (MidiProcessorBase, ShortOrEmptyStateRestoresOnlyWholeValues)
{
    RecordingProcessor p;
    p.addPlain (4);
    juce::MemoryBlock state;
    p.getState (state);

    struct Row { int size; std::vector<int> calls; };
    // Only size / 8 whole values count: 20 bytes restore two parameters and the last 4 bytes are
    // ignored, while 7 restore none.
    const Row rows[] = { { 0, {} }, { -8, {} }, { 7, {} }, { 8, { 0 } }, { 20, { 0, 1 } }, { 32, { 0, 1, 2, 3 } } };
    for (auto& row : rows)
    {
        RecordingProcessor q;
        q.addPlain (4);
        for (auto* param : q.parameters)
            param->value = 99;
        // Copy only the given bytes, so ASan sees a read past them.
        juce::MemoryBlock cut (state.getData(), (size_t) juce::jmax (0, row.size));
        // For zero and negative sizes the pointer still leads to four full values, so the size
        // alone must stop the restore.
        q.setState (row.size > 0 ? cut.getData() : state.getData(), row.size);
        EXPECT_EQ (q.calls, row.calls) << row.size;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (q.parameters[i]->value, i < (int) row.calls.size() ? (double) i : 99.0) << row.size;
    }
}

TEST (MidiProcessorBase, WithoutParametersTheStateIsLeftAlone)
{
    MMIDIProcessor p;
    // With no parameters, getState must not even clear what the block already holds.
    juce::MemoryBlock state ("abc", 3);
    p.getState (state);
    EXPECT_EQ (state, juce::MemoryBlock ("abc", 3));
    p.setState (state.getData(), 3);
}

TEST (MidiProcessorBase, ResetToMinimumAndSampleRateAnnounceEveryParameter)
{
    RecordingProcessor p;
    p.addPlain (3);
    double linked = 5;
    p.parameters[1]->linkedValue = &linked;
    p.resetToMinimum();
    EXPECT_EQ (p.calls, (std::vector<int> { 0, 1, 2 }));
    // The reset writes the minimum to the linked variable as well as to the parameter's own value.
    EXPECT_EQ (linked, -10);
    for (auto* param : p.parameters)
        EXPECT_EQ (param->value, -10);

    p.calls.clear();
    p.setSampleRate (96000);
    EXPECT_EQ (p.sampleRate, 96000);
    EXPECT_EQ (p.calls, (std::vector<int> { 0, 1, 2 }));

    // setState leaves the linked variable alone.
    juce::MemoryBlock state;
    // The parameter's own 4 now differs from the linked -10, so a restore that wrote 4 through the
    // link would show.
    p.parameters[1]->value = 4;
    p.getState (state);
    p.setState (state.getData(), (int) state.getSize());
    EXPECT_EQ (linked, -10);
}
}

// Drags, keys, clicks and menus on knobs, with the host's gestures counted for each.
#include "KnobFixture.h"

namespace
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

using KnobInteraction = KnobFixture;

TEST_F (KnobInteraction, DragUpRaisesTheValueAndClamps)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index, 1);
    GestureCounter gestures (*processor, index);

    parameter (index).setValue (0.5f);
    drag (*knob, -100);
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 1.0f);   // 0.5 + 0.6, clamped

    parameter (index).setValue (0.2f);
    // A plain drag moves the value by 0.006 a pixel, so 50 pixels up add 0.3 and 0.2 becomes 0.5.
    // The 200 pixels down that follow would take off 1.2 and stop at 0.
    drag (*knob, -50);
    EXPECT_NEAR (parameter (index).getValue(), 0.5f, 1e-5f);
    drag (*knob, 200);
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 0.0f);

    // One gesture for each drag. Setting the value directly between them opens none.
    EXPECT_EQ (gestures.begins, 3);
    EXPECT_TRUE (gestures.balanced());
    EXPECT_TRUE (processor->hasChanged());
    EXPECT_EQ (model().getEditorState().lastTouchedParameter.load(), &parameter (index));
}

TEST_F (KnobInteraction, DragSensitivityFollowsKindShiftRightButtonAndTune)
{
    // The change per pixel is the change divided by the distance: 0.00006 for a volume with shift
    // or the right button, 0.0024 for a waveform and 0.00012 with shift. M.Tune goes the other
    // way: 0.0006 plain, but 0.012 with shift, so 10 pixels already give 0.12.
    const struct { const char* shortName; bool waveform; juce::ModifierKeys mods; int dy; float change; } cases[] = {
        { "M.Volume", false, shiftLeft, -100, 0.006f },
        { "M.Volume", false, right, -100, 0.006f },
        { "L.Wave", true, left, -100, 0.24f },
        { "L.Wave", true, shiftLeft, -100, 0.012f },
        { "M.Tune", false, left, -100, 0.06f },
        { "M.Tune", false, shiftLeft, -10, 0.12f } };
    for (const auto& c : cases)
    {
        const int index = indexOf (c.shortName);
        auto knob = c.waveform ? waveformKnob (index) : filmStripKnob (index, 1);
        GestureCounter gestures (*processor, index);
        // From 0.3 the largest change, 0.24, ends at 0.54, so no case is hidden by the clamp.
        parameter (index).setValue (0.3f);
        drag (*knob, c.dy, c.mods);
        EXPECT_NEAR (parameter (index).getValue(), 0.3f + c.change, 1e-5f) << c.shortName << " " << c.dy;
        EXPECT_TRUE (gestures.balanced()) << c.shortName;
        EXPECT_EQ (gestures.begins, 1) << c.shortName;
    }
}

TEST_F (KnobInteraction, ArrowKeysStepByHundredthsOrByOneInterval)
{
    // A plain step is 0.01 and one with shift 0.001, clamped at 1. MIDI CH Input moves by one of
    // its intervals, 1/16, instead. The letter changes nothing.
    const struct { const char* shortName; juce::ModifierKeys mods; int code; float start, expected; } cases[] = {
        { "M.Volume", {}, juce::KeyPress::upKey, 0.5f, 0.51f },
        { "M.Volume", juce::ModifierKeys::shiftModifier, juce::KeyPress::downKey, 0.5f, 0.499f },
        { "M.Volume", {}, juce::KeyPress::upKey, 0.995f, 1.0f },
        { "M.Volume", {}, 'a', 0.5f, 0.5f },
        { "MIDI CH Input", {}, juce::KeyPress::upKey, 0.0f, 1.0f / 16.0f },
        { "MIDI CH Input", {}, juce::KeyPress::downKey, 0.5f, 0.5f - 1.0f / 16.0f } };
    for (const auto& c : cases)
    {
        const int index = indexOf (c.shortName);
        auto knob = filmStripKnob (index, 1);
        parameter (index).setValue (c.start);
        // True is expected for the letter as well: the knob reports a key as used even when the
        // value stays.
        EXPECT_TRUE (knob->keyPressed (key (c.code, c.mods))) << c.shortName;
        EXPECT_NEAR (parameter (index).getValue(), c.expected, 1e-6f) << c.shortName << " " << c.code;
    }
}

TEST_F (KnobInteraction, LayerMergeClickTogglesAndKeepsTheBoost)
{
    const int index = indexOf ("L.Add");
    auto knob = filmStripKnob (index, 5);
    GestureCounter gestures (*processor, index);

    // The value holds a state and a boost together: 0, 0.12 and 0.22 in one state pair with 0.32,
    // 0.42 and 0.62 in the other. A click changes the state and keeps the boost, so 0.12 becomes
    // 0.42 and then 0.12 again.
    parameter (index).setValue (0.12f);
    click (*knob);
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 0.42f);
    click (*knob);
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 0.12f);
    parameter (index).setValue (0.5f);   // not one of the six
    click (*knob);
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 0.0f);
    EXPECT_TRUE (gestures.balanced());

    // Drags, double-clicks and keys leave it alone.
    parameter (index).setValue (0.32f);
    knob->mouseDrag (event (*knob, left, 5, -100));
    knob->mouseDoubleClick (event (*knob, left));
    knob->keyPressed (key (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 0.32f);
}

TEST_F (KnobInteraction, BoostMenuTicksTheChoiceInBothStatesAndSetsItQuietly)
{
    const int index = indexOf ("L.Add");
    auto knob = filmStripKnob (index, 5);
    // The ids 40, 42 and 44 choose no boost, x2 and x4 within the current state: 44 turns 0.12
    // into 0.22 but 0.42 into 0.62. The two rows with 0 are dismissed menus, which leave the value
    // alone.
    const struct { float value; int chosen; float expected; } cases[] = {
        { 0.12f, 0, 0.12f }, { 0.42f, 0, 0.42f },
        { 0.12f, 44, 0.22f }, { 0.42f, 44, 0.62f }, { 0.62f, 40, 0.32f }, { 0.0f, 42, 0.12f } };
    for (const auto& c : cases)
    {
        parameter (index).setValue (c.value);
        // Emptied on each pass, so the size check below shows that this click opened exactly one
        // menu.
        menus.clear();
        answerMenus (c.chosen);
        GestureCounter gestures (*processor, index);
        click (*knob, right);
        ASSERT_EQ (menus.size(), 1u);
        const auto& items = menus[0];
        ASSERT_EQ (items.size(), 4u);
        EXPECT_EQ (items[1].text, "Don't Boost Volume");
        EXPECT_EQ (items[2].text, "Boost Volume x2");
        EXPECT_EQ (items[3].text, "Boost Volume x4");
        const int tickedId = juce::approximatelyEqual (c.value, 0.12f) || juce::approximatelyEqual (c.value, 0.42f) ? 42
                           : juce::approximatelyEqual (c.value, 0.62f) ? 44 : 40;
        for (const auto& item : items)
            EXPECT_EQ (item.ticked, item.id == tickedId) << item.text << " at " << c.value;
        EXPECT_FLOAT_EQ (parameter (index).getValue(), c.expected);
        EXPECT_EQ (gestures.changes, 0);   // the host is not told
        EXPECT_TRUE (gestures.balanced());
    }
}

TEST_F (KnobInteraction, BooleanToggledOnPressOnly)
{
    const int index = indexOf ("L.Mute");
    ASSERT_TRUE (parameter (index).isBoolean());
    auto knob = filmStripKnob (index, 6);
    GestureCounter gestures (*processor, index);

    parameter (index).setValue (1.0f);
    // The press itself flips the value. The drag, the release and the lone double-click that
    // follow must not flip it back.
    knob->mouseDown (event (*knob, left));
    EXPECT_EQ (parameter (index).getValue(), 0.0f);
    knob->mouseDrag (event (*knob, left, 5, -100));
    knob->mouseUp (event (*knob, left, 5, -100));
    EXPECT_EQ (parameter (index).getValue(), 0.0f);
    knob->mouseDoubleClick (event (*knob, left));
    EXPECT_EQ (parameter (index).getValue(), 0.0f);
    click (*knob);
    EXPECT_EQ (parameter (index).getValue(), 1.0f);
    // Two presses, two gestures; neither the drag nor the double-click opens another.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (KnobInteraction, DoubleClickSetsTheMiddle)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index, 1);
    GestureCounter gestures (*processor, index);
    parameter (index).setValue (0.9f);
    // The framework's order for a double-click.
    click (*knob);
    // The second press opens a gesture of its own and the double-click sets the value inside it,
    // so there are two begins and not three.
    knob->mouseDown (event (*knob, left));
    knob->mouseDoubleClick (event (*knob, left));
    knob->mouseUp (event (*knob, left));
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 0.5f);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (KnobInteraction, ChoicesMenuTicksTheCurrentChoice)
{
    const int index = indexOf ("M.Mode");   // six choices, maximum 6
    auto knob = textKnob (index);
    // Choice k is stored as k / 6. The added 0.01 puts the value slightly off: 0.3433 times 6 is
    // 2.06, which still has to tick choice 2.
    parameter (index).setValue (2.0f / 6.0f + 0.01f);
    // The dismissed menu comes first and leaves the value alone, so choice 2 is still the ticked
    // one when the second menu opens.
    for (int chosen : { 0, 5 })
    {
        menus.clear();
        answerMenus (chosen);
        GestureCounter gestures (*processor, index);
        click (*knob);
        ASSERT_EQ (menus.size(), 1u);
        ASSERT_EQ (menus[0].size(), 6u);
        for (int k = 1; k <= 6; ++k)
        {
            EXPECT_EQ (menus[0][(size_t) k - 1].id, k);
            EXPECT_EQ (menus[0][(size_t) k - 1].text, parameter (index).row.choices[k - 1]);
            EXPECT_EQ (menus[0][(size_t) k - 1].ticked, k == 2);
        }
        EXPECT_TRUE (gestures.balanced()) << chosen;   // a dismissed menu ends the gesture too
        EXPECT_EQ (gestures.begins, 1);
    }
    // Choice 5 of the last pass is stored as 5 / 6.
    EXPECT_FLOAT_EQ (parameter (index).getValue(), 5.0f / 6.0f);
}

TEST_F (KnobInteraction, RemoteMenuOffersWhatTheRemoteStateAllows)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index, 1);
    // A remote or learning value of -1 means none; 200 is shown as ATouch, 400 as PBend and 7 as
    // its CC number. A learn in progress comes before an assigned remote: with 7 and 12 the menu
    // offers only the cancel, and cancelling keeps the 7.
    const struct { int remote, learning; const char* text; int id; int chosen; int remoteAfter, learningAfter; } cases[] = {
        { -1, -1, "Learn MIDI Remote", 2, 2, -1, index },
        { -1, -1, "Learn MIDI Remote", 2, 0, -1, -1 },
        { 200, -1, "Remove ATouch Remote", 1, 1, -1, -1 },
        { 400, -1, "Remove PBend Remote", 1, 1, -1, -1 },
        { 7, -1, "Remove MIDI Remote CC# 7", 1, 1, -1, -1 },
        { 7, -1, "Remove MIDI Remote CC# 7", 1, 0, 7, -1 },
        { 7, 12, "Cancel Learn MIDI Remote", 4, 4, 7, -1 },
        { -1, 12, "Cancel Learn MIDI Remote", 4, 0, -1, 12 } };
    for (const auto& c : cases)
    {
        parameter (index).remoteCC = c.remote;
        model().setLearnParameter (c.learning);
        menus.clear();
        answerMenus (c.chosen);
        GestureCounter gestures (*processor, index);
        click (*knob, right);
        ASSERT_EQ (menus.size(), 1u);
        ASSERT_EQ (menus[0].size(), 1u) << c.text;
        EXPECT_EQ (menus[0][0].text, c.text);
        EXPECT_EQ (menus[0][0].id, c.id);
        EXPECT_EQ (parameter (index).remoteCC, c.remoteAfter) << c.text;
        EXPECT_EQ (model().getLearnParameter(), c.learningAfter) << c.text;
        // The menu changes the remote and not the parameter's value, so no gesture is opened.
        EXPECT_EQ (gestures.begins, 0);
        EXPECT_TRUE (gestures.balanced());
    }
}

TEST_F (KnobInteraction, RemovedRemoteLeavesTheRemoteMap)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index, 1);
    parameter (index).remoteCC = 7;
    // Writing remoteCC alone does not fill the map, so it is rebuilt here, and the check before
    // the click proves that the parameter was in it. Otherwise its absence afterwards would mean
    // nothing.
    processor->rebuildMidiRemoteMap();
    bool before = false;
    processor->getRemoteMap().forEachParameter (7, [&] (int i) { before = before || i == index; });
    ASSERT_TRUE (before);
    answerMenus (1);
    click (*knob, right);
    // The click has to clear both the parameter's own field and its entry in the map, so each is
    // checked.
    EXPECT_EQ (parameter (index).remoteCC, -1);
    bool mapped = false;
    processor->getRemoteMap().forEachParameter (7, [&] (int i) { mapped = mapped || i == index; });
    EXPECT_FALSE (mapped);
}

TEST_F (KnobInteraction, PlainClickEndsTheGestureItsPressBegan)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index, 1);
    GestureCounter gestures (*processor, index);
    click (*knob);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());

    // A knob deleted in the middle of a drag ends its gesture.
    knob->mouseDown (event (*knob, left));
    knob->mouseDrag (event (*knob, left, 5, -10));
    // No mouse-up is sent, so only the knob's destruction can end the gesture that the press
    // began.
    knob.reset();
    EXPECT_TRUE (gestures.balanced());
}

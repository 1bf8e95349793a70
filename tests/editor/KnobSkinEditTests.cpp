// Knobs while a skin is edited (keys move and size them), and the tooltip a hovered knob hands over.
#include "engine/app/RemoteEditorHost.h"
#include "KnobFixture.h"

namespace
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
}

// Starts each test in edit mode with one text knob that has no skin entry, so it sits at the
// default place the cases calculate from.
class KnobSkinEdit : public KnobFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the lines below use its model and parameters.
        KnobFixture::SetUp();
        model().getEditorState().editSkinEnabled = true;
        index = indexOf ("M.Mode");
        knob = textKnob (index);   // 10, 20, 100 x 100
    }
    void TearDown() override
    {
        // A knob clears its parameter's pointer to it when deleted, so it has to go while the
        // parameter still exists. Left to the member's own destructor, it would outlive what the
        // base releases.
        knob.reset();
        KnobFixture::TearDown();
    }

    int index = 0;
    std::unique_ptr<MirvoKnob> knob;
};

// A plain arrow moves the knob by one pixel, and with Shift it changes the size by one. Shift with
// up makes the knob taller and with down shorter, although its top edge stays at 20.
TEST_F (KnobSkinEdit, ArrowsMoveOrSizeAndRememberThePlace)
{
    const struct { int code; juce::ModifierKeys mods; juce::Rectangle<int> bounds; } cases[] = {
        { juce::KeyPress::leftKey, {}, { 9, 20, 100, 100 } },
        { juce::KeyPress::rightKey, {}, { 11, 20, 100, 100 } },
        { juce::KeyPress::upKey, {}, { 10, 19, 100, 100 } },
        { juce::KeyPress::downKey, {}, { 10, 21, 100, 100 } },
        { juce::KeyPress::leftKey, shift, { 10, 20, 99, 100 } },
        { juce::KeyPress::rightKey, shift, { 10, 20, 101, 100 } },
        { juce::KeyPress::upKey, shift, { 10, 20, 100, 101 } },
        { juce::KeyPress::downKey, shift, { 10, 20, 100, 99 } } };
    const float value = parameter (index).getValue();
    for (const auto& c : cases)
    {
        // Back to the start for every case, so the steps don't add up and each row can be read
        // alone.
        knob->setBounds (10, 20, 100, 100);
        EXPECT_TRUE (knob->keyPressed (key (c.code, c.mods)));
        EXPECT_EQ (knob->getBounds(), c.bounds) << c.code << " " << c.mods.getRawFlags();
        // A key stores the coordinate of its own axis: left and right are checked against the
        // remembered x, up and down against y.
        const bool horizontal = c.code == juce::KeyPress::leftKey || c.code == juce::KeyPress::rightKey;
        EXPECT_EQ (horizontal ? MirvoKnob::skinEditLastX : MirvoKnob::skinEditLastY, horizontal ? c.bounds.getX() : c.bounds.getY());
    }
    // The 99 is left by the last case, Shift with down: the skin text follows the present bounds,
    // not those the knob was built with.
    EXPECT_EQ (knob->getSkinText(), "10,20,100,99,Verdana,12.0,#FF000000");
    EXPECT_EQ (parameter (index).getValue(), value);   // no value changes while editing
}

TEST_F (KnobSkinEdit, SpaceCopiesTheLastPlaceAndCtrlSizesTheFont)
{
    // The remembered place is static, shared by the knobs and kept from one test to the next, so
    // it is set here instead of relying on an earlier move. Space alone takes y, giving 10, 400;
    // Shift with space then takes x, giving 300, 400.
    MirvoKnob::skinEditLastX = 300;
    MirvoKnob::skinEditLastY = 400;
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_EQ (knob->getPosition(), juce::Point<int> (10, 400));
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::spaceKey, shift)));
    EXPECT_EQ (knob->getPosition(), juce::Point<int> (300, 400));

    // Ctrl steps the font by half a point: 12.0 goes to 12.5, 13.0 and back to 12.5. The position
    // must stay put, since the same arrows move the knob without Ctrl.
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::upKey, ctrl)));
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::upKey, ctrl)));
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::downKey, ctrl)));
    EXPECT_FLOAT_EQ (knob->font.getHeight(), 12.5f);
    EXPECT_EQ (knob->getPosition(), juce::Point<int> (300, 400));

    // A key without an edit meaning must return false, so that JUCE can offer it to the parent
    // component.
    EXPECT_FALSE (knob->keyPressed (key ('a')));
    EXPECT_FALSE (knob->keyPressed (key (juce::KeyPress::leftKey, ctrl)));
}

TEST_F (KnobSkinEdit, ReturnTogglesAndStoresTheTextFrames)
{
    model().getEditorState().editSkinDrawTextRectangles = false;
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_TRUE (model().getEditorState().editSkinDrawTextRectangles);
    // The fallback is the opposite of the expected value here and below, so a setting that was not
    // written fails the test.
    EXPECT_TRUE (files->settings.skinSettings->getBoolValue ("Edit Skin Draw Text Rectangles", false));
    EXPECT_TRUE (knob->keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_FALSE (model().getEditorState().editSkinDrawTextRectangles);
    EXPECT_FALSE (files->settings.skinSettings->getBoolValue ("Edit Skin Draw Text Rectangles", true));
}

TEST_F (KnobSkinEdit, MiddleDragMovesTheKnob)
{
    const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);
    GestureCounter gestures (*processor, index);
    const float value = parameter (index).getValue();
    // The pointer goes from 5, 5 to 35, -5, a distance of 30, -10, which takes the knob from 10,
    // 20 to 40, 10. The value must not follow the drag, and a gesture that was begun must also be
    // ended.
    knob->mouseDown (event (*knob, middle, 5, 5));
    knob->mouseDrag (event (*knob, middle, 35, -5));
    answerMenus (0);
    knob->mouseUp (event (*knob, middle, 35, -5));
    EXPECT_EQ (knob->getPosition(), juce::Point<int> (40, 10));
    EXPECT_EQ (parameter (index).getValue(), value);
    EXPECT_TRUE (gestures.balanced());
}

using KnobTooltip = KnobFixture;

TEST_F (KnobTooltip, HoveredFilmStripHandsItsTooltipToTheRemoteHost)
{
    // Constructing a host makes it the current one, which is where a hovered knob finds it.
    RemoteEditorHost host;
    ASSERT_EQ (RemoteEditorHost::getCurrent(), &host);

    auto strip = filmStripKnob (indexOf ("M.Volume"), 1);
    ASSERT_TRUE (strip->getTooltip().isNotEmpty());
    strip->mouseEnter (event (*strip, {}));
    EXPECT_EQ (host.tooltipText, strip->getTooltip());
    EXPECT_TRUE (strip->hovered);
    strip->mouseExit (event (*strip, {}));
    EXPECT_FALSE (strip->hovered);

    // Emptied first, or the film strip's tooltip would still be there and hide whether the text
    // knob handed one over.
    host.tooltipText = {};
    auto text = textKnob (indexOf ("M.Mode"));   // no value popup, no tooltip hand-over
    text->mouseEnter (event (*text, {}));
    EXPECT_TRUE (host.tooltipText.isEmpty());
}

// The scroll-bar thumb, the about box and the value label, painted into images.
#include "tests/support/ImagePixels.h"
#include "editor/MAboutBox.h"
#include "editor/MLookAndFeel.h"
#include "editor/MValueLabel.h"
#include "KnobFixture.h"

#include <gtest/gtest.h>

namespace
{
    using Draw = std::function<void (juce::Graphics&)>;

    // Runs any drawing code on a cleared, transparent image, so results of equal size can be
    // compared pixel by pixel.
    juce::Image paintOf (int w, int h, const Draw& draw)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    // Compares with a freshly cleared image of the same size, so one drawn pixel is enough to make
    // it false.
    bool blank (const juce::Image& image)
    {
        return samePixels (image, juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true));
    }

    // Start and size are pixels along the long side of the bar, which is 200 long in these tests.
    struct Thumb
    {
        bool vertical;
        int start, size;
        bool over;
    };
}

// Both look-and-feels draw for the same bar with the same thumb colour, so a difference in pixels
// can come from the drawing code alone.
class ScrollBarThumb : public ::testing::Test
{
protected:
    ScrollBarThumb()
    {
        bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3070c0));
        bar.setBounds (0, 0, 16, 200);
    }

    // The area and direction are passed as arguments, so the one vertical bar also serves the
    // horizontal cases. The final false means that the mouse button is not down.
    juce::Image drawn (juce::LookAndFeel& lf, const Thumb& t)
    {
        const int w = t.vertical ? 16 : 200, h = t.vertical ? 200 : 16;
        return paintOf (w, h, [&] (juce::Graphics& g) {
            lf.drawScrollbar (g, bar, 0, 0, w, h, t.vertical, t.start, t.size, t.over, false);
        });
    }

    juce::ScrollBar bar { true };
    MLookAndFeel look;
    juce::LookAndFeel_V4 framework;
};

// The framework's own drawing is the reference. The cases take in a thumb that fills the bar and
// thumbs of one or two pixels, where rounding and insets matter most.
TEST_F (ScrollBarThumb, WithoutOffsetDrawsLikeTheFramework)
{
    for (const auto& t : { Thumb { true, 20, 60, false }, Thumb { true, 0, 200, true }, Thumb { false, 30, 50, false },
                           Thumb { false, 10, 2, true }, Thumb { true, 5, 1, false } })
        EXPECT_TRUE (samePixels (drawn (look, t), drawn (framework, t))) << t.vertical << " " << t.start << " " << t.size;
}

TEST_F (ScrollBarThumb, OffsetShortensVerticalThumbsAtBothEnds)
{
    // The offset is taken off both ends: start 20 + 6 = 26 and size 60 - 2 * 6 = 48. A horizontal
    // thumb ignores it.
    look.scrollBarYOffset = 6;
    EXPECT_TRUE (samePixels (drawn (look, { true, 20, 60, false }), drawn (framework, { true, 26, 48, false })));
    EXPECT_TRUE (samePixels (drawn (look, { false, 20, 60, true }), drawn (framework, { false, 20, 60, true })));
    // Up to size 12 the two cuts use up the thumb: 12 leaves 0 and 11 leaves -1, and neither may
    // draw anything. Size 16 leaves 4 pixels, which must show.
    for (int size : { 12, 11, 0 })
        EXPECT_TRUE (blank (drawn (look, { true, 20, size, false }))) << size;
    EXPECT_FALSE (blank (drawn (look, { true, 20, 16, false })));
}

TEST_F (ScrollBarThumb, HoverBrightensTheThumb)
{
    const auto plain = drawn (look, { true, 20, 60, false });
    const auto over = drawn (look, { true, 20, 60, true });
    // The pixel at 8, 50 lies midway across the 16-pixel bar and inside the thumb, which runs from
    // 20 to 80.
    EXPECT_GT (over.getPixelAt (8, 50).getBrightness(), plain.getPixelAt (8, 50).getBrightness());
}

TEST (AboutBox, PaintsPictureAndTextAndHidesOnClick)
{
    const auto picture = paintOf (120, 60, [] (juce::Graphics& g) { g.fillAll (juce::Colours::white); });
    // The box takes its size from the picture; the rectangle is the area for the text.
    MAboutBox box (picture, { 10, 20, 100, 20 });
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 120, 60));
    box.textColour = juce::Colours::red;
    box.font = juce::Font (14.0f);

    // While the text is empty, the box must give back the picture unchanged, which makes the
    // picture a fair reference for the count below.
    const auto withoutText = paintOf (120, 60, [&] (juce::Graphics& g) { box.paint (g); });
    EXPECT_TRUE (samePixels (withoutText, picture));
    box.text = "Version 1.0";
    const auto withText = paintOf (120, 60, [&] (juce::Graphics& g) { box.paint (g); });
    // Counts the pixels that differ from the picture, split by whether they lie in the text area.
    // Some must change inside it and none beyond it, so the text has to stay within its rectangle.
    int red = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const bool changed = withText.getPixelAt (x, y) != picture.getPixelAt (x, y);
            (juce::Rectangle<int> (10, 20, 100, 20).contains (x, y) ? red : outside) += changed ? 1 : 0;
        }
    EXPECT_GT (red, 20);
    EXPECT_EQ (outside, 0);

    // A JUCE component starts out invisible, so without this line the check after the click would
    // pass whatever mouseUp did.
    box.setVisible (true);
    box.mouseUp (KnobFixture::event (box, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (box.text, "Version 1.0");   // shown again as it was
}

TEST (ValueLabel, PaintsBackgroundFrameAndText)
{
    MValueLabel label;
    label.setBounds (0, 0, 80, 30);
    label.backgroundColour = juce::Colours::white;
    label.frameColour = juce::Colours::blue;
    label.textColour = juce::Colours::black;
    label.frameThickness = 3;
    label.setText ("0.50");
    EXPECT_EQ (label.getText(), "0.50");
    // Both start as true, so the false below must come from the label. Clicks then go through to
    // the component under it.
    bool clicks = true, childClicks = true;
    label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    const auto image = paintOf (80, 30, [&] (juce::Graphics& g) { label.paint (g); });
    // With a thickness of 3, the frame covers columns 0 to 2 and 77 to 79 and rows 0 to 2. So 1,
    // 15 and 78, 2 are frame, and 5, 5 is background.
    EXPECT_EQ (image.getPixelAt (1, 15), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (78, 2), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::white);
    int dark = 0;
    // The middle row is searched between the side frames, where strokes of the digits must cross
    // it.
    for (int x = 3; x < 77; ++x)
        dark += image.getPixelAt (x, 15).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (dark, 0);
}

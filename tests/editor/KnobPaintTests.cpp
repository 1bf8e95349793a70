// Knobs painted into images from the generated default skin.
#include "KnobFixture.h"
#include "tests/support/ImagePixels.h"

namespace
{
    // Paints a component without a window. The image starts cleared, so pixels the component
    // leaves alone keep alpha 0 and a test can count what was drawn.
    juce::Image paintOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }
}

using KnobPaint = KnobFixture;

TEST_F (KnobPaint, FilmStripShowsTheFrameOfTheValue)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index, 1);   // 64 x 64, 101 frames
    const auto& strip = skin().images[1];
    ASSERT_EQ (strip.getHeight(), 64 * 101);
    ASSERT_EQ (knob->getWidth(), 64);
    ASSERT_EQ (knob->getHeight(), 64);

    const struct { float value; int frame; } cases[] = { { 1.0f, 100 }, { 0.999f, 99 }, { 0.5f, 50 }, { 0.0f, 0 } };
    for (const auto& c : cases)
    {
        parameter (index).setValue (c.value);
        EXPECT_EQ (knob->getFrameIndex (c.value), c.frame) << c.value;
        // Frames are stacked downwards, so frame 50 starts at row 50 * 64 = 3200.
        const auto expected = strip.getClippedImage ({ 0, c.frame * 64, 64, 64 }).createCopy();
        EXPECT_TRUE (samePixels (paintOf (*knob), expected)) << c.value;
        // The frame before must not match as well, or a strip with equal neighbours would pass
        // with an index that is off by one. Frame 0 has no frame before it.
        if (c.frame > 0)
        {
            const auto other = strip.getClippedImage ({ 0, (c.frame - 1) * 64, 64, 64 }).createCopy();
            EXPECT_FALSE (samePixels (paintOf (*knob), other)) << c.value;
        }
    }
}

// With two frames a truncated value * 1 would show frame 1 at 1.0 alone. This parameter switches
// somewhere between 0.22 and 0.32 instead and stays on above that.
TEST_F (KnobPaint, LayerMergeShowsOnOrOffWhateverTheBoost)
{
    auto knob = filmStripKnob (indexOf ("L.Add"), 5);   // two frames
    const struct { float value; int frame; } cases[] = { { 0.0f, 0 }, { 0.12f, 0 }, { 0.22f, 0 },
                                                         { 0.32f, 1 }, { 0.42f, 1 }, { 0.62f, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (knob->getFrameIndex (c.value), c.frame) << c.value;
}

TEST_F (KnobPaint, WaveformCaptionNamesBankAndNumber)
{
    // The range covers 48 waveforms, four banks of twelve, in steps of 1/47. The added 0.001 lifts
    // 12 / 47 to about 12.05 steps, so float error at the edge can't turn "B1" into "A12".
    const struct { float value; const char* caption; } cases[] = {
        { 0.0f, "A1" }, { 11.0f / 47.0f + 0.001f, "A12" }, { 12.0f / 47.0f + 0.001f, "B1" },
        { 24.0f / 47.0f + 0.001f, "C1" }, { 36.0f / 47.0f + 0.001f, "D1" }, { 1.0f, "D12" } };
    for (const auto& c : cases)
        EXPECT_EQ (MirvoKnob::getWaveformCaption (c.value), juce::String (c.caption)) << c.value;
}

TEST_F (KnobPaint, WaveformKnobTakesItsImageWidthAndDrawsItsCaption)
{
    const int index = indexOf ("L.Wave");
    auto knob = waveformKnob (index);
    const auto& image = skin().images[MSkinDescription::waveform1];
    EXPECT_EQ (knob->getWidth(), image.getWidth());   // the skin text's 100 is replaced

    parameter (index).setValue (0.0f);
    const auto first = paintOf (*knob);
    parameter (index).setValue (1.0f);
    const auto last = paintOf (*knob);
    EXPECT_FALSE (samePixels (first, last));   // "A1" against "D12", and another preview

    // Index -1 means no parameter, and then not even the preview image may appear. The size is set
    // by hand so that there is a real area in which to find no pixels.
    auto noParameter = std::make_unique<MirvoKnob> (model(), image, 0, -1, 0, 0, 0, 0, 0.0f, "", true, 0, -1);
    noParameter->setSize (image.getWidth(), image.getHeight());
    EXPECT_EQ (countPixels (paintOf (*noParameter), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

TEST_F (KnobPaint, TextKnobDrawsItsTextAndTintsItWhileHovered)
{
    const int index = indexOf ("M.Mode");
    auto knob = textKnob (index);
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 20, 100, 100));   // the default skin text

    // Red must lead green by more than 40, which black or grey text can't do, so a plain knob
    // counts 0. The dark test skips faint pixels at the edges of the glyphs through its alpha
    // limit.
    auto reddish = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > c.getGreen() + 40; };
    auto dark = [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() < 0.3f; };

    const auto plain = paintOf (*knob);
    EXPECT_GT (countPixels (plain, dark), 10);
    EXPECT_EQ (countPixels (plain, reddish), 0);

    // The handlers are called directly, so no window or real pointer is needed. The second count
    // shows that leaving takes the tint away again.
    knob->mouseEnter (KnobFixture::event (*knob, {}));
    EXPECT_GT (countPixels (paintOf (*knob), reddish), 10);
    knob->mouseExit (KnobFixture::event (*knob, {}));
    EXPECT_EQ (countPixels (paintOf (*knob), reddish), 0);
}

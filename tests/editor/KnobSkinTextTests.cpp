// The skin text that places a knob, and where a knob goes without one.
#include "editor/MKnobSkinText.h"
#include "KnobFixture.h"

// The film strip order is x, y, an unused field, frame height and frame count. Fields that are
// missing or not numbers read as 0, so a damaged entry still parses.
TEST (KnobSkinText, ReadsFilmStripFieldsAndTakesMissingOnesAsZero)
{
    const struct { const char* text; int x, y, h; float n; } cases[] = {
        { "20,124,0,74,101", 20, 124, 74, 101.0f },
        { "20,124,999,74,101.0", 20, 124, 74, 101.0f },   // third field unused, count as an integer
        { "5,6", 5, 6, 0, 0.0f },
        { "", 0, 0, 0, 0.0f },
        { "a,b,c,d,e", 0, 0, 0, 0.0f } };
    for (const auto& c : cases)
    {
        const auto t = MKnobSkinText::parse (c.text, true);
        EXPECT_EQ (t.x, c.x) << c.text;
        EXPECT_EQ (t.y, c.y) << c.text;
        EXPECT_EQ (t.height, c.h) << c.text;
        EXPECT_EQ (t.frameCount, c.n) << c.text;
    }
}

// The text order is x, y, width, height, font name, font height and colour. The colour is hex with
// alpha first, and its hash and letter case don't matter.
TEST (KnobSkinText, ReadsTextFieldsWithOrWithoutHash)
{
    for (const auto* text : { "5,6,70,20,Arial,14.5,#FF112233", "5,6,70,20,Arial,14.5,ff112233" })
    {
        const auto t = MKnobSkinText::parse (text, false);
        EXPECT_EQ (juce::Rectangle<int> (t.x, t.y, t.width, t.height), juce::Rectangle<int> (5, 6, 70, 20)) << text;
        EXPECT_EQ (t.fontName, "Arial");
        EXPECT_FLOAT_EQ (t.fontHeight, 14.5f);
        EXPECT_EQ (t.colour, juce::Colour (0xff112233)) << text;
    }
    // With three fields the text stops after the width, so the rest keeps empty values; a default
    // juce::Colour is fully transparent.
    const auto missing = MKnobSkinText::parse ("5,6,70", false);
    EXPECT_EQ (missing.height, 0);
    EXPECT_TRUE (missing.fontName.isEmpty());
    EXPECT_EQ (missing.colour, juce::Colour());
}

TEST (KnobSkinText, DefaultsAreTheBuildersValues)
{
    // A film strip keeps the given frame height and count and writes 0 into the unused third
    // field. A text knob takes just the position from the arguments and ignores 64 and 101.
    EXPECT_EQ (MKnobSkinText::makeDefault (true, 10, 20, 64, 101.0f).toText (true), "10,20,0,64,101.0");
    EXPECT_EQ (MKnobSkinText::makeDefault (false, 10, 20, 64, 101.0f).toText (false),
               "10,20,100,100,Verdana,12.0,#FF000000");
    for (bool filmStrip : { true, false })
    {
        // Writing, reading and writing again must give the same text. Read as a film strip,
        // "Verdana" falls into the count field and becomes 0, and that form must be stable too.
        const auto t = MKnobSkinText::parse ("3,4,50,60,Verdana,11.5,#80FF0000", filmStrip);
        EXPECT_EQ (MKnobSkinText::parse (t.toText (filmStrip), filmStrip).toText (filmStrip), t.toText (filmStrip));
    }
}

using KnobPlacement = KnobFixture;

TEST_F (KnobPlacement, SkinEntryPlacesTheKnob)
{
    // The default skin holds "Master Volume" at 20,124 with 74-pixel frames.
    const int index = indexOf ("M.Volume");
    // The position, height 10 and count 5 passed here differ from the skin's on purpose, so the
    // bounds below show that the entry wins. The width comes from the image, not from the skin
    // text.
    MirvoKnob knob (model(), skin().images[2], 0, index, 0, 0, 0, 10, 5.0f, "", false, 0, -1);
    EXPECT_EQ (knob.skinKey, "Master Volume");
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (20, 124, skin().images[2].getWidth(), 74));
    EXPECT_EQ (knob.frameCount, 101.0f);
    EXPECT_EQ (knob.getSkinText(), "20,124,0,74,101.0");
    EXPECT_EQ (knob.getTooltip(), parameter (index).getTooltip());
    // The parameter holds a plain pointer to its knob, set by the constructor.
    EXPECT_EQ (parameter (index).knob, &knob);
}

TEST_F (KnobPlacement, MissingEntryUsesTheDefaultAndWritesNothing)
{
    // Comparing the whole set of properties also catches a default stored under some other key.
    const auto before = files->settings.skinSettings->getAllProperties();
    auto strip = filmStripKnob (indexOf ("M.Volume"), 1);
    // The fixture's prefix goes before the parameter's name, which gives a key the skin lacks, so
    // the constructor's arguments place the knob.
    EXPECT_EQ (strip->skinKey, "Test Master Volume");
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (10, 20, 64, 64));
    EXPECT_EQ (strip->frameCount, 101.0f);

    auto text = textKnob (indexOf ("M.Mode"));
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (10, 20, 100, 100));
    EXPECT_EQ (text->font.getTypefaceName(), "Verdana");
    EXPECT_FLOAT_EQ (text->font.getHeight(), 12.0f);
    EXPECT_EQ (text->textColour, juce::Colours::black);

    EXPECT_EQ (files->settings.skinSettings->getAllProperties(), before);
    EXPECT_FALSE (files->settings.skinSettings->containsKey ("Test Master Volume"));
}

TEST_F (KnobPlacement, KnobWithoutParameterBindsNothingAndIgnoresInput)
{
    MirvoKnob knob (model(), skin().images[1], 0, -1, 10, 20, 0, 64, 101.0f, "", false, 0, -1);
    EXPECT_EQ (knob.parameter, nullptr);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (10, 20, 64, 64));
    // Cleared after construction, so the flag can report nothing but the drag and the key press.
    processor->clearChanged();
    KnobFixture::drag (knob, -50);
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (processor->hasChanged());
}

// The parameter outlives its knob, and setting a value reaches the knob through this pointer. Left
// in place, it would point to freed memory.
TEST_F (KnobPlacement, DeletedKnobUnbindsItsParameter)
{
    const int index = indexOf ("M.Volume");
    auto knob = filmStripKnob (index);
    EXPECT_EQ (parameter (index).knob, knob.get());
    knob.reset();
    EXPECT_EQ (parameter (index).knob, nullptr);
}

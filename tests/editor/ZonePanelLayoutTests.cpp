// The zone panels on the generated default skin: which knobs each zone shows and what they are bound to,
// where the section bars and strips go, and how a strip paints.
#include "PanelFixture.h"
#include "tests/support/ImagePixels.h"
#include "editor/MFXViewPort.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "editor/MirvoKnob.h"

using Skin = MSkinDescription;
using namespace PanelHelpers;

//==============================================================================
TEST_F (PanelFixture, EveryZoneBindsItsZoneAndEnvelopeKnobsToItsOwnParameters)
{
    // The offsets stand in the order the knobs are held in, not in rising order, because the index
    // vectors are compared element by element. Offsets 5 and 6 have no knob here, and 12 to 35
    // belong to the envelopes.
    const std::initializer_list<int> zoneOffsets { 0, 1, 10, 11, 37, 38, 36, 39, 40, 41, 42, 43, 44, 2, 8, 9, 7, 3, 4 };
    // Three groups of eight, each in the same inner order 0, 1, 2, 3, 7, 5, 4, 6: the first runs
    // from 12, the second from 20, the third from 28.
    const std::initializer_list<int> envelopeOffsets { 12, 13, 14, 15, 19, 17, 16, 18, 20, 21, 22, 23, 27, 25, 24, 26,
                                                       28, 29, 30, 31, 35, 33, 32, 34 };
    for (int z = 0; z < 4; ++z)
    {
        SCOPED_TRACE (z);
        const int first = MParameterLayout::zoneParameter (z, 0);
        EXPECT_EQ (indicesOf (editor->zoneKnobs[z]), offsetsFrom (first, zoneOffsets));
        EXPECT_EQ (indicesOf (editor->envelopeKnobs[z]), offsetsFrom (first, envelopeOffsets));
        for (auto* k : editor->zoneKnobs[z])
        {
            // The knob's index and its parameter pointer are held apart, so they are checked
            // against each other.
            EXPECT_EQ (k->parameter, processor->getMirvoParameter (k->parameterIndex));
            EXPECT_EQ (k->getParentComponent(), editor->zonePanels[z].get());
        }
        EXPECT_EQ (editor->zonePanels[z]->getComponentID(), "Zone " + juce::String (z + 1));
        EXPECT_EQ (editor->zonePanels[z]->isVisible(), z == processor->getCurrentZone());
    }
}

// A zone's 24 envelope knobs fall into three groups of eight, one for each editor page. Page 1
// shows knobs 8 to 15, since `i / 8` is 1 for them, and hides the rest in all four zones.
TEST_F (PanelFixture, OnlyTheEnvelopeGroupOfTheEditorPageIsVisible)
{
    for (int page = 0; page < 3; ++page)
    {
        model().setEditorPage (page);
        editor->showEditorPage (true);
        EXPECT_FALSE (editor->busy.load());
        for (int z = 0; z < 4; ++z)
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ (editor->envelopeKnobs[z][i]->isVisible(), i / 8 == page) << page << " " << z << " " << i;
    }
}

TEST_F (PanelFixture, ShowZoneShowsOnlyTheCurrentZoneOrNone)
{
    model().setCurrentZone (2);
    editor->showZone (false, true);
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (editor->zonePanels[z]->isVisible(), z == 2);
    // With true as the first argument no zone is shown, although the current zone is still 2.
    editor->showZone (true, false);
    for (int z = 0; z < 4; ++z)
        EXPECT_FALSE (editor->zonePanels[z]->isVisible());
}

//==============================================================================
TEST_F (PanelFixture, AnEmptyZoneShowsTheThreeBarsStacked)
{
    const int staticBar = skin().images[Skin::staticLayersBar].getHeight();
    const int sequencedBar = skin().images[Skin::sequencedLayersBar].getHeight();
    const int effectsBar = skin().images[Skin::effectsBar].getHeight();

    // The add button and the switch of a section share one position, and each bar starts where the
    // one above ends. Bars 20, 25 and 30 high would put them at 0, 20 and 45 and make the list 75
    // high.
    const std::pair<int, int> expected[] { { MImageButton::addStatic, 0 }, { MImageButton::switchStatic, 0 },
                                           { MImageButton::addSequenced, staticBar },
                                           { MImageButton::switchSequenced, staticBar },
                                           { MImageButton::addEffect, staticBar + sequencedBar },
                                           { MImageButton::switchEffects, staticBar + sequencedBar } };
    for (const auto& [kind, y] : expected)
    {
        EXPECT_EQ (button (0, kind).getPosition(), juce::Point<int> (0, y)) << kind;
        EXPECT_TRUE (button (0, kind).isVisible());
    }
    EXPECT_EQ (list (0).getHeight(), staticBar + sequencedBar + effectsBar);
    EXPECT_EQ (list (0).getComponentID(), "Viewport Component");
    EXPECT_EQ (editor->layerViewports[0]->getViewedComponent(), &list (0));
}

TEST_F (PanelFixture, StaticStripsGoThreeToARow)
{
    for (int i = 0; i < 4; ++i)
        addLayer (1, false);
    rebuild();

    const auto& background = skin().images[Skin::staticLayerBackground];
    const int w = background.getWidth(), h = background.getHeight();
    const int top = skin().images[Skin::staticLayersBar].getHeight();
    const auto found = strips (1, "Static Layer");
    ASSERT_EQ (found.size(), 4);
    const juce::Point<int> places[] { { 0, top }, { w, top }, { 2 * w, top }, { 0, top + h } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (found[i]->getPosition(), places[i]) << i;
        EXPECT_EQ (found[i]->layerIndex, i);
        EXPECT_TRUE (found[i]->isVisible());
    }
    // Two rows are started, so the next bar comes after two full strip heights although the second
    // row holds one strip only.
    EXPECT_EQ (button (1, MImageButton::addSequenced).getY(), top + 2 * h);
    EXPECT_EQ (editor->firstStaticStrip, found[0]);

    // The layer's knobs, keyed with the static prefix: the seven shared ones and the waveform.
    const int first = MParameterLayout::layerParameter (1, 0, 0);
    // Offset 2 is left out of the shared ones: no knob on the strip carries it.
    EXPECT_EQ (indicesOf (childrenWithId (*found[0], "MirvoKnob")), offsetsFrom (first, { 0, 1, 3, 4, 5, 6, 7, 8 }));
}

TEST_F (PanelFixture, SequencedStripsAlternateColumnsWithARowPerStep)
{
    addLayer (0, true, 3);
    addLayer (0, true, 1);
    addLayer (0, true, 2);
    addLayer (0, false);   // a static layer in between keeps its own index
    rebuild();

    const auto& top = skin().images[Skin::sequencedLayerTop];
    const int middle = skin().images[Skin::sequencedLayerMiddle].getHeight();
    const int bottom = skin().images[Skin::sequencedLayerBottom].getHeight();
    // The one static layer makes one row of static strips above, which moves the sequenced bar
    // down by one strip height.
    const int staticEnd = skin().images[Skin::staticLayersBar].getHeight()
                          + skin().images[Skin::staticLayerBackground].getHeight();
    const int y0 = staticEnd + skin().images[Skin::sequencedLayersBar].getHeight();

    const auto found = strips (0, "Sequenced Layer");
    ASSERT_EQ (found.size(), 3);
    const int heights[] { top.getHeight() + 3 * middle + bottom, top.getHeight() + middle + bottom,
                          top.getHeight() + 2 * middle + bottom };
    // Strips go left, right, left. With a top of 40, rows of 20 and a bottom of 10 the heights are
    // 110, 70 and 90: the third strip sits at `y0` + 110, and the effects bar at `y0` + 200, below
    // the longer column.
    const juce::Point<int> places[] { { 0, y0 }, { top.getWidth(), y0 }, { 0, y0 + heights[0] } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (found[i]->getPosition(), places[i]) << i;
        EXPECT_EQ (found[i]->getHeight(), heights[i]) << i;
    }
    EXPECT_EQ (button (0, MImageButton::addEffect).getY(), y0 + heights[0] + heights[2]);

    // The step rows of the first layer, one below the other under the top piece, each with its step's knobs.
    const auto rows = childrenWithId (*found[0], "MirvoSteps");
    ASSERT_EQ (rows.size(), 3);
    const int first = MParameterLayout::layerParameter (0, 0, 0);
    for (int s = 0; s < 3; ++s)
    {
        auto* row = dynamic_cast<MLayerComponent*> (rows[s]);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getY(), top.getHeight() + s * middle);
        EXPECT_EQ (row->stepIndex, s);
        EXPECT_EQ (row->kind, MLayerComponent::stepRow);
        // A step's eight parameters follow the layer's first 14, so step 2 starts at offset 14 +
        // 16 = 30.
        EXPECT_EQ (indicesOf (childrenWithId (*row, "MirvoKnob")),
                   offsetsFrom (first + 14 + 8 * s, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    }
    // The strip's own knobs stop at offset 13; those of its step rows are children of the rows and
    // must not turn up here.
    EXPECT_EQ (indicesOf (childrenWithId (*found[0], "MirvoKnob")),
               offsetsFrom (first, { 0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13 }));
    EXPECT_EQ (found[2]->layerIndex, 2);
    EXPECT_EQ (editor->firstSequencedStrip, found[0]);
}

TEST_F (PanelFixture, AHiddenSectionKeepsItsStripsAsInvisibleChildren)
{
    addLayer (0, false);
    addLayer (0, false);
    // The first index is the zone and the second the section, 0 being the static one. It is set
    // directly, so the rebuild has to pick it up.
    program().zoneSwitches[0][0] = false;
    rebuild();

    const auto found = strips (0, "Static Layer");
    ASSERT_EQ (found.size(), 2);
    for (auto* s : found)
        EXPECT_FALSE (s->isVisible());
    // The hidden strips take up no height: the next bar sits right below the static bar.
    EXPECT_EQ (button (0, MImageButton::addSequenced).getY(), skin().images[Skin::staticLayersBar].getHeight());
    // The switch of a hidden section offers to show it, that of a shown one to hide it.
    ASSERT_FALSE (samePixels (skin().images[Skin::layersShow], skin().images[Skin::layersHide]));
    EXPECT_TRUE (samePixels (button (0, MImageButton::switchStatic).getNormalImage(), skin().images[Skin::layersShow]));
    EXPECT_TRUE (samePixels (button (0, MImageButton::switchSequenced).getNormalImage(), skin().images[Skin::layersHide]));
}

TEST_F (PanelFixture, TheSwitchButtonHidesASectionUnlessItIsShownAndEmpty)
{
    struct Case { bool shown; int layers; bool shownAfter; };
    // Hiding is refused only when the section is shown and empty. An empty hidden section can
    // still be shown again, as the third case has it.
    const Case cases[] { { true, 0, true }, { true, 1, false }, { false, 0, true }, { false, 1, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shown ? "shown " : "hidden ") + juce::String (c.layers));
        program().layers[0].clear();
        for (int i = 0; i < c.layers; ++i)
            addLayer (0, false);
        program().zoneSwitches[0][0] = c.shown;
        rebuild();

        clickAt (button (0, MImageButton::switchStatic), { 1, 1 });
        EXPECT_EQ (program().zoneSwitches[0][0], c.shownAfter);
        // The refresh rebuilt the list with the section as it is now.
        for (auto* s : strips (0, "Static Layer"))
            EXPECT_EQ (s->isVisible(), c.shownAfter);
    }
}

//==============================================================================
TEST_F (PanelFixture, ALoadedEffectSlotGetsAStripWithItsParametersAndAnUnloadedOneNone)
{
    // The unloaded slot keeps index 0, so strip 0 stands for slot 1 and strip 1 for slot 2. A
    // strip that counted itself instead of its slot would bind to the wrong parameters.
    program().effects[0].add (new UnloadedSlot());
    program().effects[0].add (new LoadedSlot ("Plate", 3));
    program().effects[0].add (new LoadedSlot ("Big", 30));
    rebuild();

    const auto found = strips (0, "Effect Layer");
    ASSERT_EQ (found.size(), 2);
    const int y0 = button (0, MImageButton::addEffect).getY() + skin().images[Skin::effectsBar].getHeight();
    EXPECT_EQ (found[0]->getPosition(), juce::Point<int> (0, y0));
    EXPECT_EQ (found[1]->getPosition(), juce::Point<int> (found[0]->getWidth(), y0));
    EXPECT_EQ (list (0).getHeight(), found[0]->getBottom());

    // Big has 30 parameters but gets 22 knobs. They start at offset 2, after the strip's own two,
    // so they end at offset 23.
    const int knobCounts[] { 3, 22 };
    for (int i = 0; i < 2; ++i)
    {
        auto& strip = *found[i];
        const int slot = i + 1;
        EXPECT_EQ (strip.layerIndex, slot);
        EXPECT_EQ (strip.effectName, i == 0 ? "Plate" : "Big");
        const int first = MParameterLayout::effectParameter (0, slot, 0);
        EXPECT_EQ (indicesOf (childrenWithId (strip, "MirvoKnob")), offsetsFrom (first, { 0, 1 }));

        auto* viewport = dynamic_cast<MFXViewPort*> (childrenWithId (strip, "Viewport Effects").getFirst());
        ASSERT_NE (viewport, nullptr);
        EXPECT_EQ (viewport->getBounds(), juce::Rectangle<int> (70, 7, 326, 92));
        auto& content = *viewport->getViewedComponent();
        std::vector<int> expectedKnobs;
        for (int l = 0; l < knobCounts[i]; ++l)
            expectedKnobs.push_back (first + 2 + l);
        EXPECT_EQ (indicesOf (childrenWithId (content, "MirvoKnob")), expectedKnobs);

        int labels = 0, lastBottom = 0;
        for (auto* child : content.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                // `labels` is raised before the comparison, so the first label must read P1; the
                // macro evaluates its arguments once.
                EXPECT_EQ (label->getText(), "P" + juce::String (++labels));
                lastBottom = label->getBottom();
            }
        EXPECT_EQ (labels, knobCounts[i]);
        // The content ends a fixed skin offset below the last label, which sets how far the
        // viewport can scroll.
        EXPECT_EQ (content.getHeight(), skin().effectScrollBottomOffset + lastBottom);
    }
}

// Layers and slots are added straight to the program, past the limits of the add buttons: 18
// layers must still give 16 strips, and 14 slots 12.
TEST_F (PanelFixture, NoMoreStripsThanTheParameterListAddresses)
{
    for (int i = 0; i < 18; ++i)
        addLayer (0, false);
    for (int i = 0; i < 14; ++i)
        program().effects[0].add (new LoadedSlot ("FX", 1));
    rebuild();
    EXPECT_EQ (strips (0, "Static Layer").size(), 16);
    EXPECT_EQ (strips (0, "Effect Layer").size(), 12);
}

//==============================================================================
TEST_F (PanelFixture, AStripTintsTheAreaUnderTheMouseAndNumbersItsStep)
{
    const auto& background = skin().images[Skin::sequencedLayerMiddle];
    juce::Rectangle<int> action;
    files->parseSkinRectangle ("SeqRemoveStep", action);
    MLayerComponent row (model(), background, 0, MLayerComponent::stepRow, 4, 0, {}, action);

    // The row is painted into a cleared, transparent image of its own size, so pixels can be
    // compared without a window.
    auto paint = [&row] {
        juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        juce::Graphics g (image);
        row.paint (g);
        return image;
    };
    auto redOf = [] (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getRed(); };

    const auto plain = paint();
    EXPECT_EQ (plain.getPixelAt (action.getCentreX(), action.getCentreY()),
               background.getPixelAt (action.getCentreX(), action.getCentreY()));
    // One differing pixel inside the step area is enough, so the check depends on neither the font
    // nor the figure drawn.
    bool numbered = false;
    const auto& place = skin().stepPosition;
    for (int y = place.getY(); y < place.getBottom(); ++y)
        for (int x = place.getX(); x < place.getRight(); ++x)
            numbered = numbered || plain.getPixelAt (x, y) != background.getPixelAt (x, y);
    EXPECT_TRUE (numbered);

    row.mouseEnter (event (row, {}, action.getCentreX(), action.getCentreY()));
    const auto hovered = paint();
    // The tint is told by a rise in red, so the skin's red at this point has to be below 255. The
    // bottom left corner, outside the action area, must keep its pixel.
    EXPECT_GT (redOf (hovered, action.getCentre()), redOf (plain, action.getCentre()));
    EXPECT_EQ (hovered.getPixelAt (0, row.getHeight() - 1), plain.getPixelAt (0, row.getHeight() - 1));

    row.mouseExit (event (row, {}, -1, -1));
    // Leaving must drop the tint altogether: the pixel has to match the first painting and not
    // just be darker.
    EXPECT_EQ (paint().getPixelAt (action.getCentreX(), action.getCentreY()),
               plain.getPixelAt (action.getCentreX(), action.getCentreY()));
}

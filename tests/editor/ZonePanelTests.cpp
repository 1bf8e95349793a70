// The zone panels on the generated default skin: which knobs each zone shows and what they are bound to,
// where the section bars and strips go, and what the strips' and bars' clicks do.
#include "PanelFixture.h"
#include "ImagePixels.h"
#include "MFXViewPort.h"
#include "MirvoDataFiles.h"
#include "MirvoKnob.h"
#include "WaitFor.h"

namespace
{
    using Skin = MSkinDescription;

    // Keeps the order of the array, since the tests compare the result with a list of offsets
    // element by element. Each entry is dereferenced, so the array must hold no null.
    std::vector<int> indicesOf (const juce::OwnedArray<MirvoKnob>& knobs)
    {
        std::vector<int> indices;
        for (auto* k : knobs)
            indices.push_back (k->parameterIndex);
        return indices;
    }

    // The same for a mixed list of child components. What is not a knob, such as a label, fails
    // the cast and is skipped, so the result can be shorter than the input.
    std::vector<int> indicesOf (const juce::Array<juce::Component*>& components)
    {
        std::vector<int> indices;
        for (auto* c : components)
            if (auto* k = dynamic_cast<MirvoKnob*> (c))
                indices.push_back (k->parameterIndex);
        return indices;
    }

    // Builds the expected side of the comparisons: a first index of 100 with offsets 0, 3 and 1
    // gives 100, 103 and 101. The offsets are neither sorted nor checked.
    std::vector<int> offsetsFrom (int first, std::initializer_list<int> offsets)
    {
        std::vector<int> indices;
        for (int o : offsets)
            indices.push_back (first + o);
        return indices;
    }

    /** A slot whose plug-in counts as loaded, with as many parameters and programs as asked. */
    struct LoadedSlot : MEffectsDetails
    {
        // With the default of one program and no other slot, a click on the strip's action area
        // opens no menu; the menu test asks for four programs to get entries.
        LoadedSlot (const juce::String& slotName, int parameters, int programs = 1)
            : MEffectsDetails (typeInternal), numParameters (parameters), numPrograms (programs)
        {
            // `name` belongs to the base class, so it cannot stand in the initialiser list.
            name = slotName;
        }
        // This answer is what gives the slot a strip; `UnloadedSlot` does not override it and gets
        // none.
        bool isLoaded() override                            { return true; }
        int getNumParameters() override                     { return numParameters; }
        juce::String getParameterName (int i) override      { return "P" + juce::String (i + 1); }
        int getNumPrograms() override                       { return numPrograms; }
        int getCurrentProgram() override                    { return current; }
        // Takes the index unchecked. The menu's ids start at 1, so the choice of id 3 has to
        // arrive here as 2.
        void setCurrentProgram (int i) override             { current = i; }
        juce::String getProgramName (int i) override        { return "Program " + juce::String (i); }

        int numParameters, numPrograms, current = 0;
    };

    /** A slot whose plug-in did not load. */
    struct UnloadedSlot : MEffectsDetails
    {
        // Takes up a slot index without getting a strip, which lets a test tell slot numbers from
        // strip numbers.
        UnloadedSlot() : MEffectsDetails (typePlugin) { name = "Missing"; }
    };
}

//==============================================================================
TEST_F (PanelFixture, EveryZoneBindsItsZoneAndEnvelopeKnobsToItsOwnParameters)
{
    // The knobs' order in the array is part of the check, so the offsets stand in that order: 37
    // and 38 come before 36. Offsets 5 and 6 are absent, as no zone knob is bound to them.
    const std::initializer_list<int> zoneOffsets { 0, 1, 10, 11, 37, 38, 36, 39, 40, 41, 42, 43, 44, 2, 8, 9, 7, 3, 4 };
    // Covers 12 to 35 without a gap, in three runs of eight that differ by 8 place for place: 19,
    // 27 and 35 are the fifth of each.
    const std::initializer_list<int> envelopeOffsets { 12, 13, 14, 15, 19, 17, 16, 18, 20, 21, 22, 23, 27, 25, 24, 26,
                                                       28, 29, 30, 31, 35, 33, 32, 34 };
    for (int z = 0; z < 4; ++z)
    {
        SCOPED_TRACE (z);
        const int first = processor->zoneFirstParameter[z];
        EXPECT_EQ (indicesOf (editor->zoneKnobs[z]), offsetsFrom (first, zoneOffsets));
        EXPECT_EQ (indicesOf (editor->envelopeKnobs[z]), offsetsFrom (first, envelopeOffsets));
        for (auto* k : editor->zoneKnobs[z])
        {
            EXPECT_EQ (k->parameter, processor->getMirvoParameter (k->parameterIndex));
            // A knob bound to the right parameter could still sit on another zone's panel, so its
            // parent is checked as well.
            EXPECT_EQ (k->getParentComponent(), editor->zonePanels[z].get());
        }
        EXPECT_EQ (editor->zonePanels[z]->getComponentID(), "Zone " + juce::String (z + 1));
        EXPECT_EQ (editor->zonePanels[z]->isVisible(), z == processor->currentZone);
    }
}

TEST_F (PanelFixture, OnlyTheEnvelopeGroupOfTheEditorPageIsVisible)
{
    // Pages are tried in turn on one editor, so from the second one on the group shown before must
    // also be hidden again.
    for (int page = 0; page < 3; ++page)
    {
        // `showEditorPage` is not told the page, so it has to be set on the processor first. When
        // the call returns, `busy` must be down again.
        processor->editorPage = page;
        editor->showEditorPage (true);
        EXPECT_FALSE (editor->busy.load());
        for (int z = 0; z < 4; ++z)
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ (editor->envelopeKnobs[z][i]->isVisible(), i / 8 == page) << page << " " << z << " " << i;
    }
}

TEST_F (PanelFixture, ShowZoneShowsOnlyTheCurrentZoneOrNone)
{
    processor->currentZone = 2;
    editor->showZone (false, true);
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (editor->zonePanels[z]->isVisible(), z == 2);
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
    // The second row is charged in full although it holds one strip: with a bar of 20 and strips
    // of 50, the sequenced bar sits at 120.
    EXPECT_EQ (button (1, MImageButton::addSequenced).getY(), top + 2 * h);
    EXPECT_EQ (editor->firstStaticStrip, found[0]);

    // The layer's knobs, keyed with the static prefix: the seven shared ones and the waveform.
    const int first = processor->layerFirstParameter[1][0];
    // Both kinds of layer strip have offsets 0, 1 and 3 to 7; 8 is bound on static strips only,
    // and 9 to 13 on sequenced ones.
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
    const int staticEnd = skin().images[Skin::staticLayersBar].getHeight()
                          + skin().images[Skin::staticLayerBackground].getHeight();
    const int y0 = staticEnd + skin().images[Skin::sequencedLayersBar].getHeight();

    const auto found = strips (0, "Sequenced Layer");
    ASSERT_EQ (found.size(), 3);
    // A strip is a top piece, one middle piece for each step and a bottom piece: 40, 20 and 10
    // high would make 110, 70 and 90.
    const int heights[] { top.getHeight() + 3 * middle + bottom, top.getHeight() + middle + bottom,
                          top.getHeight() + 2 * middle + bottom };
    const juce::Point<int> places[] { { 0, y0 }, { top.getWidth(), y0 }, { 0, y0 + heights[0] } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (found[i]->getPosition(), places[i]) << i;
        EXPECT_EQ (found[i]->getHeight(), heights[i]) << i;
    }
    // The left column holds strips 0 and 2 and is the longer one, so the effects bar is placed
    // below it: 200 under `y0` with the heights of the example above.
    EXPECT_EQ (button (0, MImageButton::addEffect).getY(), y0 + heights[0] + heights[2]);

    // The step rows of the first layer, one below the other under the top piece, each with its step's knobs.
    const auto rows = childrenWithId (*found[0], "MirvoSteps");
    ASSERT_EQ (rows.size(), 3);
    const int first = processor->layerFirstParameter[0][0];
    for (int s = 0; s < 3; ++s)
    {
        auto* row = dynamic_cast<MLayerComponent*> (rows[s]);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getY(), top.getHeight() + s * middle);
        EXPECT_EQ (row->stepIndex, s);
        EXPECT_EQ (row->kind, MLayerComponent::stepRow);
        // Each step takes eight parameters after the layer's first 14: step 0 has 14 to 21, step 1
        // has 22 to 29, step 2 has 30 to 37.
        EXPECT_EQ (indicesOf (childrenWithId (*row, "MirvoKnob")),
                   offsetsFrom (first + 14 + 8 * s, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    }
    EXPECT_EQ (indicesOf (childrenWithId (*found[0], "MirvoKnob")),
               offsetsFrom (first, { 0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13 }));
    EXPECT_EQ (found[2]->layerIndex, 2);
    EXPECT_EQ (editor->firstSequencedStrip, found[0]);
}

TEST_F (PanelFixture, AHiddenSectionKeepsItsStripsAsInvisibleChildren)
{
    addLayer (0, false);
    addLayer (0, false);
    program().zoneSwitches[0][0] = false;
    rebuild();

    const auto found = strips (0, "Static Layer");
    // Two strips are still found, so hiding must not be taken as deleting: code that walks the
    // list's children meets invisible strips.
    ASSERT_EQ (found.size(), 2);
    for (auto* s : found)
        EXPECT_FALSE (s->isVisible());
    EXPECT_EQ (button (0, MImageButton::addSequenced).getY(), skin().images[Skin::staticLayersBar].getHeight());
    // The switch of a hidden section offers to show it, that of a shown one to hide it.
    ASSERT_FALSE (samePixels (skin().images[Skin::layersShow], skin().images[Skin::layersHide]));
    EXPECT_TRUE (samePixels (button (0, MImageButton::switchStatic).getNormalImage(), skin().images[Skin::layersShow]));
    EXPECT_TRUE (samePixels (button (0, MImageButton::switchSequenced).getNormalImage(), skin().images[Skin::layersHide]));
}

TEST_F (PanelFixture, TheSwitchButtonHidesASectionUnlessItIsShownAndEmpty)
{
    struct Case { bool shown; int layers; bool shownAfter; };
    // Three of the four cases toggle the section; one that is shown and empty stays shown.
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
    // Slots 0, 1 and 2 give strips for 1 and 2 only, so strip numbers and slot numbers differ by
    // one from here on.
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

    // Three knobs for Plate's three parameters; for Big the 30 are cut to 22, which with the
    // strip's own two makes 24 parameter indices for the slot.
    const int knobCounts[] { 3, 22 };
    for (int i = 0; i < 2; ++i)
    {
        auto& strip = *found[i];
        const int slot = i + 1;
        EXPECT_EQ (strip.layerIndex, slot);
        EXPECT_EQ (strip.effectName, i == 0 ? "Plate" : "Big");
        const int first = processor->effectFirstParameter[0][slot];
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
                EXPECT_EQ (label->getText(), "P" + juce::String (++labels));
                lastBottom = label->getBottom();
            }
        EXPECT_EQ (labels, knobCounts[i]);
        // `lastBottom` ends as the bottom of the last label in child order, and the skin's offset
        // below it is what closes the content.
        EXPECT_EQ (content.getHeight(), skin().effectScrollBottomOffset + lastBottom);
    }
}

TEST_F (PanelFixture, NoMoreStripsThanTheParameterListAddresses)
{
    // The program takes more layers and slots than the parameter list has room for, so the panels
    // have to stop by themselves: two layers and two slots go without a strip.
    for (int i = 0; i < 18; ++i)
        addLayer (0, false);
    for (int i = 0; i < 14; ++i)
        program().effects[0].add (new LoadedSlot ("FX", 1));
    rebuild();
    EXPECT_EQ (strips (0, "Static Layer").size(), 16);
    EXPECT_EQ (strips (0, "Effect Layer").size(), 12);
}

// Each round clicks one strip's action area and answers the menu with one id. The move ids come
// first, followed by the four programs as ids 1 to 4.
TEST_F (PanelFixture, TheEffectMenuMovesTheSlotOrPicksItsProgram)
{
    struct Case { int slot; std::vector<int> moveIds; int choice; std::vector<juce::String> orderAfter; int programAfter; };
    // On slot 1, -2 swaps B with A above it; on slot 0, -1 swaps A with B below it; on slot 2, -4
    // exchanges C with the first slot and leaves B in the middle. Id 3 is program 2, and id 0
    // changes nothing.
    const Case cases[] {
        { 0, { -1 }, -1, { "B", "A", "C" }, 0 },
        { 1, { -4, -1, -2 }, -2, { "B", "A", "C" }, 0 },
        { 2, { -4, -2 }, -4, { "C", "B", "A" }, 0 },
        { 1, { -4, -1, -2 }, 3, { "A", "B", "C" }, 2 },
        { 1, { -4, -1, -2 }, 0, { "A", "B", "C" }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slot) + " " + juce::String (c.choice));
        program().effects[0].clear();
        for (auto* name : { "A", "B", "C" })
            program().effects[0].add (new LoadedSlot (name, 1, 4));
        rebuild();
        menus.clear();
        answerMenus (c.choice);

        auto* strip = strips (0, "Effect Layer")[c.slot];
        ASSERT_NE (strip, nullptr);
        clickAt (*strip, strip->actionArea.getCentre());

        ASSERT_EQ (menus.size(), 1u);
        std::vector<int> ids;
        for (const auto& item : menus[0])
            ids.push_back (item.id);
        auto expected = c.moveIds;
        for (int p = 1; p <= 4; ++p)
            expected.push_back (p);
        EXPECT_EQ (ids, expected);
        // The first program entry comes right after the move entries: index 1 for slot 0, index 3
        // for slot 1 and index 2 for slot 2.
        EXPECT_TRUE (menus[0][c.moveIds.size()].ticked);   // program 0 is current

        std::vector<juce::String> order;
        for (auto* slot : program().effects[0])
            order.push_back (slot->name);
        EXPECT_EQ (order, c.orderAfter);
        EXPECT_EQ (program().effects[0][1]->getCurrentProgram(), c.programAfter);
        // Read after the move, so for the first two cases slot 1 is A, not B; a move alone must
        // not mark it dirty.
        EXPECT_EQ (program().effects[0][1]->dirty, c.programAfter != 0);
    }
}

TEST_F (PanelFixture, TheAddEffectMenuListsEffectsOnlyAndBuiltInsAfterThem)
{
    auto& known = *files->knownPlugins;
    known.clear();
    auto describe = [] (const char* name, int uid) {
        mirvo::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = juce::String ("/plugins/") + name + ".so";
        d.uid = uid;
        return d;
    };
    auto alpha = describe ("Alpha", 1);
    auto bits = describe ("Bits", 2);
    bits.is32Bits = true;
    auto gamma = describe ("Gamma", 3);
    // Shown in the menu in place of the name, while the pending name is still expected to be
    // Gamma.
    gamma.customName = "My Gamma";
    auto piano = describe ("Piano", 4);
    piano.isInstrument = true;
    for (const auto& d : { alpha, bits, gamma, piano })
        known.addType (d);
    // The menu is built from the known list ahead of the click, so the entries must all be in
    // before this call.
    files->rebuildPluginMenu();

    answerMenus (3);
    clickAt (button (0, MImageButton::addEffect), { 1, 1 });

    ASSERT_EQ (menus.size(), 1u);
    std::vector<std::pair<int, juce::String>> items;
    for (const auto& item : menus[0])
        items.push_back ({ item.id, item.text });
    // Bits is left out as a 32-bit plug-in and Piano as an instrument, and the ids keep the gap:
    // 1, then 3. The built-in row has the id 99999 and comes last.
    const std::vector<std::pair<int, juce::String>> expected { { 1, "Alpha" }, { 3, "My Gamma" },
                                                               { 99999, files->internalEffectNames[0] } };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (processor->pendingEffectName, "Gamma");
    EXPECT_EQ (processor->pendingEffectType, "PLUGIN");
    EXPECT_EQ (processor->pendingEffectId, gamma.createIdentifierString());
    EXPECT_EQ (program().effects[0].size(), 1);

    menus.clear();
    answerMenus (99999);
    clickAt (button (0, MImageButton::addEffect), { 1, 1 });
    EXPECT_EQ (processor->pendingEffectName, files->internalEffectNames[0]);
    // A built-in effect is identified by its name, so name and id are the same here.
    EXPECT_EQ (processor->pendingEffectId, files->internalEffectNames[0]);
    EXPECT_EQ (processor->pendingEffectType, "INTERNAL");
    EXPECT_EQ (program().effects[0].size(), 2);
}

TEST_F (PanelFixture, NoEffectMenuWithoutEffectsToOffer)
{
    files->knownPlugins->clear();
    files->rebuildPluginMenu();
    files->internalEffectNames.clear();
    answerMenus (1);
    clickAt (button (0, MImageButton::addEffect), { 1, 1 });
    EXPECT_TRUE (menus.empty());
    EXPECT_EQ (program().effects[0].size(), 0);
}

//==============================================================================
TEST_F (PanelFixture, StripClicksQueueTheirJobs)
{
    addLayer (0, false);
    addLayer (0, true, 2);
    program().effects[0].add (new LoadedSlot ("FX", 1));
    rebuild();
    ProcessorGestureCounter gestures (*processor);

    auto* sequenced = strips (0, "Sequenced Layer")[0];
    clickAt (*sequenced, sequenced->actionArea.getCentre());   // add a step
    EXPECT_EQ (program().layers[0][1]->stepCount, 3);

    // Fetched anew after the job, which rebuilt the list; `sequenced` must not be used from here
    // on.
    auto* row = dynamic_cast<MLayerComponent*> (childrenWithId (*strips (0, "Sequenced Layer")[0], "MirvoSteps")[1]);
    ASSERT_NE (row, nullptr);
    program().layers[0][1]->steps[2].tickCount[0] = 7;
    clickAt (*row, row->actionArea.getCentre());                // remove step 1: step 2 moves up
    EXPECT_EQ (program().layers[0][1]->stepCount, 2);
    EXPECT_EQ (program().layers[0][1]->steps[1].tickCount[0], 7);

    auto* effect = strips (0, "Effect Layer")[0];
    answerMenus (0);
    clickAt (*effect, effect->actionArea.getCentre());   // one slot with one program: no menu
    EXPECT_TRUE (menus.empty());
    clickAt (*effect, effect->removeArea.getCentre());
    EXPECT_EQ (program().effects[0].size(), 0);

    auto* layer = strips (0, "Static Layer")[0];
    clickAt (*layer, layer->removeArea.getCentre());
    ASSERT_EQ (program().layers[0].size(), 1);
    // 0 is the sequenced kind and 1 the static kind, as the two layers added below confirm.
    EXPECT_EQ (program().layers[0][0]->kindFlag, 0);

    clickAt (button (0, MImageButton::addStatic), { 1, 1 });
    clickAt (button (0, MImageButton::addSequenced), { 1, 1 });
    ASSERT_EQ (program().layers[0].size(), 3);
    EXPECT_EQ (program().layers[0][1]->kindFlag, 1);
    EXPECT_EQ (program().layers[0][2]->kindFlag, 0);

    // Covers the clicks since the counter was made: adding, removing and the one that opened no
    // menu must leave no gesture open.
    EXPECT_EQ (gestures.begins, gestures.ends);
    EXPECT_EQ (strips (0, "Static Layer").size(), 1);
    EXPECT_EQ (strips (0, "Sequenced Layer").size(), 2);
}

TEST_F (PanelFixture, LimitsAreRefusedWithABoxAndQueueNothing)
{
    struct Case { const char* what; int layers; int steps; int effects; const char* title; };
    // The last two rows are about steps and carry a title without the exclamation mark. The rest
    // fill the zone with 16 layers or 12 effects, and 16 layers also refuse an effect.
    const Case cases[] {
        { "static layer", 16, 1, 0, "Warning!" },
        { "sequenced layer", 16, 1, 0, "Warning!" },
        { "effect with 16 layers", 16, 1, 0, "Warning!" },
        { "effect with 12 effects", 0, 1, 12, "Warning!" },
        { "step", 1, 128, 0, "Warning" },
        { "remove the last step", 1, 1, 0, "Warning" },
    };
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        program().layers[0].clear();
        program().effects[0].clear();
        for (int l = 0; l < c.layers; ++l)
            addLayer (0, true, c.steps);
        for (int e = 0; e < c.effects; ++e)
            program().effects[0].add (new LoadedSlot ("FX", 1));
        rebuild();
        // Armed for the add-effect cases: a menu opened past the limit would pick the built-in
        // effect and raise the count.
        answerMenus (99999);

        BoxAnswerer boxes;
        if (i < 4)
        {
            const int kinds[] { MImageButton::addStatic, MImageButton::addSequenced, MImageButton::addEffect,
                                MImageButton::addEffect };
            clickAt (button (0, kinds[i]), { 1, 1 });
        }
        else
        {
            auto* strip = strips (0, "Sequenced Layer")[0];
            auto* row = dynamic_cast<MLayerComponent*> (childrenWithId (*strip, "MirvoSteps")[0]);
            // The strip's action area adds a step, tried at 128; the row's removes one, tried on
            // the only step.
            clickAt (i == 4 ? *strip : *row, (i == 4 ? strip->actionArea : row->actionArea).getCentre());
        }

        EXPECT_EQ (boxes.titles, juce::StringArray (c.title));
        EXPECT_TRUE (menus.empty());
        EXPECT_EQ (program().layers[0].size(), c.layers);
        EXPECT_EQ (program().effects[0].size(), c.effects);
        // With no layers the first entry is null, so the case with 12 effects compares `c.steps`
        // with itself.
        EXPECT_EQ (program().layers[0][0] != nullptr ? program().layers[0][0]->stepCount : c.steps, c.steps);
    }
}

TEST_F (PanelFixture, AnUnansweredConfirmationQueuesNothing)
{
    files->mainSettings->setValue ("Ask Confirm Box", true);
    addLayer (0, false);
    rebuild();

    // Has to exist before the clicks, since it answers the boxes they open; 0 is the answer that
    // does not confirm.
    BoxAnswerer no (0);
    auto* layer = strips (0, "Static Layer")[0];
    clickAt (*layer, layer->removeArea.getCentre());
    clickAt (button (0, MImageButton::addSequenced), { 1, 1 });
    EXPECT_EQ (no.titles, juce::StringArray ({ "Remove Static Layer", "Add New Sequenced Layer" }));
    EXPECT_EQ (program().layers[0].size(), 1);
}

//==============================================================================
TEST (EffectViewport, TheWheelScrollsByItsStepInTheWheelsDirection)
{
    struct Case { float deltaY; bool reversed; int expectedY; };
    // From 164 the view goes one step of 82 up to 82 or down to 246. Reversing swaps the two, and
    // a zero delta goes down.
    const Case cases[] { { 0.5f, false, 82 }, { -0.5f, false, 246 }, { 0.5f, true, 246 }, { -0.5f, true, 82 },
                         { 0.0f, false, 246 } };
    for (const auto& c : cases)
    {
        MFXViewPort viewport ("Viewport Effects", 82);
        auto* content = new juce::Component();
        content->setSize (300, 1000);
        // The viewport owns the content from here and deletes it, so it must not be a local
        // object.
        viewport.setViewedComponent (content, true);
        // Size first, then position: a viewport without a size would limit the position it is
        // given.
        viewport.setBounds (0, 0, 326, 92);
        viewport.setViewPosition (0, 164);

        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        wheel.isReversed = c.reversed;
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &viewport, &viewport, now, {}, now, 0, false);
        viewport.mouseWheelMove (e, wheel);
        EXPECT_EQ (viewport.getViewPositionY(), c.expectedY) << c.deltaY << " " << c.reversed;
    }
}

//==============================================================================
TEST_F (PanelFixture, AStripTintsTheAreaUnderTheMouseAndNumbersItsStep)
{
    const auto& background = skin().images[Skin::sequencedLayerMiddle];
    juce::Rectangle<int> action;
    files->parseSkinRectangle ("SeqRemoveStep", action);
    MLayerComponent row (*processor, background, 0, MLayerComponent::stepRow, 4, 0, {}, action);

    // Each call paints the row as it is at that moment, so calls before and after a mouse event
    // can be compared.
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
    // Any pixel in the step area that differs from the background counts as the number being
    // drawn.
    bool numbered = false;
    const auto& place = skin().stepPosition;
    for (int y = place.getY(); y < place.getBottom(); ++y)
        for (int x = place.getX(); x < place.getRight(); ++x)
            numbered = numbered || plain.getPixelAt (x, y) != background.getPixelAt (x, y);
    EXPECT_TRUE (numbered);

    row.mouseEnter (event (row, {}, action.getCentreX(), action.getCentreY()));
    const auto hovered = paint();
    // Compares red alone, and the rise needs a background whose red is not already at its maximum
    // there.
    EXPECT_GT (redOf (hovered, action.getCentre()), redOf (plain, action.getCentre()));
    EXPECT_EQ (hovered.getPixelAt (0, row.getHeight() - 1), plain.getPixelAt (0, row.getHeight() - 1));

    row.mouseExit (event (row, {}, -1, -1));
    EXPECT_EQ (paint().getPixelAt (action.getCentreX(), action.getCentreY()),
               plain.getPixelAt (action.getCentreX(), action.getCentreY()));
}

TEST_F (PanelFixture, SkinEditingSavesTheStripKnobsWithoutDeletingThemTwice)
{
    // The first editor is detached from the processor before it is destroyed: the job hooks go
    // first, then the pointer, then the object, so neither is left reaching into it.
    processor->processingJobs.setEditorHooks (nullptr);
    processor->editor = nullptr;
    editor.reset();

    addLayer (0, false);
    addLayer (0, true, 2);
    processor->editSkinEnabled = true;
    editor = std::make_unique<MirvoTqAudioProcessorEditor> (*processor);
    auto* strip = strips (0, "Static Layer")[0];
    auto* knob = dynamic_cast<MirvoKnob*> (childrenWithId (*strip, "MirvoKnob")[2]);
    ASSERT_NE (knob, nullptr);
    // Key and text are copied while the knob lives; after the reset below it may not be touched.
    const auto key = knob->skinKey;
    knob->setTopLeftPosition (knob->getX() + 3, knob->getY() + 2);
    const auto expected = knob->getSkinText();

    editor.reset();   // saves the layout, then deletes every knob once
    ASSERT_NE (files->skinSettings, nullptr);
    EXPECT_EQ (files->skinSettings->getValue (key), expected);
    for (int i = 0; i < processor->getParameters().size(); ++i)
        EXPECT_EQ (processor->getMirvoParameter (i)->knob, nullptr) << i;
}

TEST_F (PanelFixture, WhileAudioRunsTheWorkerRebuildsThePanelsUnderTheMessageManagerLock)
{
    // The two flags stand in for a prepared processor that has received audio; no block is
    // processed here.
    processor->prepared = 1;
    processor->audioStarted = 1;

    clickAt (button (0, MImageButton::addStatic), { 1, 1 });
    EXPECT_TRUE (editor->busy.load());   // no input is replayed into panels about to change
    // The click returns before the worker has finished, so the counts are read only when the queue
    // is idle and `busy` is down.
    ASSERT_TRUE (waitFor ([this] { return processor->processingJobs.isIdle() && ! editor->busy.load(); }));
    EXPECT_EQ (program().layers[0].size(), 1);
    EXPECT_EQ (strips (0, "Static Layer").size(), 1);

    // Taken back before the fixture is torn down, so that teardown does not meet the running-audio
    // state.
    processor->audioStarted = 0;
}

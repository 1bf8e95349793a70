// What the zone panels' strips and bars do when clicked: menus, jobs, limits, confirmations; the effect list's
// wheel; skin-editing save; rebuilds on the worker thread.
#include "PanelFixture.h"
#include "editor/MFXViewPort.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "editor/MirvoKnob.h"
#include "tests/support/WaitFor.h"

using namespace PanelHelpers;

// Each case starts again from slots A, B and C with four programs each, clicks one strip's action
// area and compares the menu's ids, the slot order and the picked program. Negative ids move the
// slot and positive ones pick a program, counted from 1.
TEST_F (PanelFixture, TheEffectMenuMovesTheSlotOrPicksItsProgram)
{
    struct Case { int slot; std::vector<int> moveIds; int choice; std::vector<juce::String> orderAfter; int programAfter; };
    // The move entries depend on the place: the first slot gets only -1, the last -4 and -2, the
    // middle one -4, -1 and -2. In the third case -4 swaps C with A and gives C, B, A; shifting
    // the others down would give C, A, B. Choice 3 ends at program 2, and choice 0 stands for a
    // dismissed menu.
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
        EXPECT_TRUE (menus[0][c.moveIds.size()].ticked);   // program 0 is current

        std::vector<juce::String> order;
        for (auto* slot : program().effects[0])
            order.push_back (slot->name);
        EXPECT_EQ (order, c.orderAfter);
        EXPECT_EQ (program().effects[0][1]->getCurrentProgram(), c.programAfter);
        // Picking program 2 marks the slot dirty. Moves and a dismissed menu must leave the slot
        // at index 1 clean.
        EXPECT_EQ (program().effects[0][1]->dirty.load(), c.programAfter != 0);
    }
}

TEST_F (PanelFixture, TheAddEffectMenuListsEffectsOnlyAndBuiltInsAfterThem)
{
    auto& known = *files->plugins.knownPlugins;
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
    gamma.customName = "My Gamma";
    auto piano = describe ("Piano", 4);
    piano.isInstrument = true;
    for (const auto& d : { alpha, bits, gamma, piano })
        known.addType (d);
    files->plugins.rebuildPluginMenu();

    answerMenus (3);
    clickAt (button (0, MImageButton::addEffect), { 1, 1 });

    ASSERT_EQ (menus.size(), 1u);
    std::vector<std::pair<int, juce::String>> items;
    for (const auto& item : menus[0])
        items.push_back ({ item.id, item.text });
    // Ids are not renumbered over the entries left out: Gamma is the second row and still has id
    // 3. The built-in effect comes last under 99999, and the list expects exactly one of them.
    const std::vector<std::pair<int, juce::String>> expected { { 1, "Alpha" }, { 3, "My Gamma" },
                                                               { 99999, files->names.internalEffectNames[0] } };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (processor->getJobInput().pendingEffectName, "Gamma");
    EXPECT_EQ (processor->getJobInput().pendingEffectType, "PLUGIN");
    EXPECT_EQ (processor->getJobInput().pendingEffectId, gamma.createIdentifierString());
    EXPECT_EQ (program().effects[0].size(), 1);

    menus.clear();
    answerMenus (99999);
    clickAt (button (0, MImageButton::addEffect), { 1, 1 });
    EXPECT_EQ (processor->getJobInput().pendingEffectName, files->names.internalEffectNames[0]);
    EXPECT_EQ (processor->getJobInput().pendingEffectId, files->names.internalEffectNames[0]);
    EXPECT_EQ (processor->getJobInput().pendingEffectType, "INTERNAL");
    EXPECT_EQ (program().effects[0].size(), 2);
}

// With the known plug-ins and the built-in names both empty, a click must open no menu. An answer
// is armed all the same, so a menu that did open would be answered and recorded in `menus`.
TEST_F (PanelFixture, NoEffectMenuWithoutEffectsToOffer)
{
    files->plugins.knownPlugins->clear();
    files->plugins.rebuildPluginMenu();
    files->names.internalEffectNames.clear();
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

    // The strip is looked up again instead of reusing `sequenced`, because the job before rebuilt
    // the list and the old strip may be gone.
    auto* row = dynamic_cast<MLayerComponent*> (childrenWithId (*strips (0, "Sequenced Layer")[0], "MirvoSteps")[1]);
    ASSERT_NE (row, nullptr);
    // The 7 marks step 2. After step 1 is removed it must be found at `steps[1]`, which shows that
    // the later step moved and not just that the count went down.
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
    // A `kindFlag` of 0 is a sequenced layer and 1 a static one; what is left is the sequenced
    // layer, now at index 0. New layers are appended, so the two below land at 1 and 2.
    EXPECT_EQ (program().layers[0][0]->kindFlag, 0);

    clickAt (button (0, MImageButton::addStatic), { 1, 1 });
    clickAt (button (0, MImageButton::addSequenced), { 1, 1 });
    ASSERT_EQ (program().layers[0].size(), 3);
    EXPECT_EQ (program().layers[0][1]->kindFlag, 1);
    EXPECT_EQ (program().layers[0][2]->kindFlag, 0);

    EXPECT_EQ (gestures.begins, gestures.ends);
    EXPECT_EQ (strips (0, "Static Layer").size(), 1);
    EXPECT_EQ (strips (0, "Sequenced Layer").size(), 2);
}

TEST_F (PanelFixture, LimitsAreRefusedWithABoxAndQueueNothing)
{
    struct Case { const char* what; int layers; int steps; int effects; const char* title; };
    // The limits are 16 layers, 12 effects and 128 steps, with one step as the least. A new effect
    // is refused at 16 layers too, even with no effect in the zone.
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
        // 99999 would pick the built-in effect, so if an add-effect click got past its limit the
        // menu would be answered and the effect count would change.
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
            clickAt (i == 4 ? *strip : *row, (i == 4 ? strip->actionArea : row->actionArea).getCentre());
        }

        EXPECT_EQ (boxes.titles, juce::StringArray (c.title));
        EXPECT_TRUE (menus.empty());
        EXPECT_EQ (program().layers[0].size(), c.layers);
        EXPECT_EQ (program().effects[0].size(), c.effects);
        // The zone has no layers in the case with 12 effects. `layers[0][0]` is then null, and the
        // check falls back to comparing `c.steps` with itself.
        EXPECT_EQ (program().layers[0][0] != nullptr ? program().layers[0][0]->stepCount : c.steps, c.steps);
    }
}

TEST_F (PanelFixture, AnUnansweredConfirmationQueuesNothing)
{
    files->settings.mainSettings->setValue ("Ask Confirm Box", true);
    addLayer (0, false);
    rebuild();

    // Answer 0 stands for a box closed without consent. The titles are recorded in click order,
    // which shows that both clicks did ask.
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
    // The view starts at 164, two steps of 82 down, so one step up gives 82 and one down 246. A
    // positive delta scrolls up unless reversed, and a delta of 0.5 still moves the full step. A
    // delta of zero counts as down.
    const Case cases[] { { 0.5f, false, 82 }, { -0.5f, false, 246 }, { 0.5f, true, 246 }, { -0.5f, true, 82 },
                         { 0.0f, false, 246 } };
    for (const auto& c : cases)
    {
        MFXViewPort viewport ("Viewport Effects", 82);
        auto* content = new juce::Component();
        content->setSize (300, 1000);
        viewport.setViewedComponent (content, true);
        // The bounds are set before the position because the viewport limits the position to what
        // its size allows. Content of 1000 in a view of 92 leaves room to scroll well past 246, so
        // no case is cut short.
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
TEST_F (PanelFixture, SkinEditingSavesTheStripKnobsWithoutDeletingThemTwice)
{
    model().setEditorHooks (nullptr);
    editor.reset();

    addLayer (0, false);
    addLayer (0, true, 2);
    model().getEditorState().editSkinEnabled = true;
    editor = std::make_unique<MirvoTqAudioProcessorEditor> (*processor);
    auto* strip = strips (0, "Static Layer")[0];
    auto* knob = dynamic_cast<MirvoKnob*> (childrenWithId (*strip, "MirvoKnob")[2]);
    ASSERT_NE (knob, nullptr);
    // The key and the expected text are copied out, since the knob no longer exists when the
    // settings are checked. The text is taken after the move by 3 and 2, so it holds the new
    // place.
    const auto key = knob->skinKey;
    knob->setTopLeftPosition (knob->getX() + 3, knob->getY() + 2);
    const auto expected = knob->getSkinText();

    editor.reset();   // saves the layout, then deletes every knob once
    ASSERT_NE (files->settings.skinSettings, nullptr);
    EXPECT_EQ (files->settings.skinSettings->getValue (key), expected);
    for (int i = 0; i < processor->getParameterList().size(); ++i)
        EXPECT_EQ (processor->getMirvoParameter (i)->knob, nullptr) << i;
}

TEST_F (PanelFixture, WhileAudioRunsTheWorkerRebuildsThePanelsUnderTheMessageManagerLock)
{
    // Audio runs once the processor is prepared and has seen a block; none follows, as when the host stops.
    processor->prepareToPlay (44100.0, 64);
    // Two channels of 64 samples match the block size given to `prepareToPlay`; this one block is
    // what makes `hasAudioStarted` true.
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    ASSERT_TRUE (processor->isPrepared() && processor->hasAudioStarted());

    clickAt (button (0, MImageButton::addStatic), { 1, 1 });
    EXPECT_TRUE (editor->busy.load());   // no input is replayed into panels about to change
    // The worker changes the program and the panels, so neither is read until the queue is idle
    // and `busy` is down again.
    ASSERT_TRUE (waitFor ([this] { return processor->isJobQueueIdle() && ! editor->busy.load(); }));
    EXPECT_EQ (program().layers[0].size(), 1);
    EXPECT_EQ (strips (0, "Static Layer").size(), 1);
}

//==============================================================================
TEST_F (PanelFixture, TheRemoveAreaIsTheKnobFiveSquareAtTheSkinPointOfEachStripKind)
{
    struct Case { const char* strip; const char* pointKey; };
    const Case cases[] { { "Static Layer", "StaticDelete" }, { "Sequenced Layer", "SequencedDelete" },
                         { "Effect Layer", "EffectDelete" } };
    // The remove area is as wide as this image and half as tall: an image of 20 by 40 would give a
    // square of 20 by 20.
    const auto& knob5 = skin().images[MSkinDescription::knob0 + 5];
    ASSERT_TRUE (knob5.isValid());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.strip);
        program().layers[0].clear();
        program().effects[0].clear();
        addLayer (0, false);
        addLayer (0, true);
        program().effects[0].add (new LoadedSlot ("FX", 1));
        rebuild();
        auto* strip = strips (0, c.strip)[0];
        ASSERT_NE (strip, nullptr);

        const auto point = MSkinDescription::parseRectangle (files->settings.skinSettings->getValue (c.pointKey)).getPosition();
        // A point of (0, 0) would make the click to the left of the square below meaningless, as
        // nothing lies left of x 0.
        ASSERT_NE (point, juce::Point<int>());
        const juce::Rectangle<int> square (point.x, point.y, knob5.getWidth(), knob5.getHeight() / 2);
        EXPECT_EQ (strip->removeArea, square);

        // Left of the square, at its height (over the knob captions): no removal.
        clickAt (*strip, { point.x / 2, point.y + square.getHeight() / 2 });
        // An assertion and not an expectation: had this click removed the strip, the pointer used
        // next would be stale.
        ASSERT_EQ (program().layers[0].size() + program().effects[0].size(), 3);   // the strip is still there

        // Nothing lies over the square: the replayed click finds the strip itself.
        EXPECT_EQ (strip->getComponentAt (square.getCentre()), strip);

        clickAt (*strip, square.getCentre());
        EXPECT_EQ (program().layers[0].size() + program().effects[0].size(), 2);
    }
}

// The editor host's replay of the shell's input on a component tree without a peer: where each event lands,
// at which position, with which modifiers; keys, wheel, tooltips, cached painting and the input ring.
#include "EditorFixture.h"
#include "engine/app/RemoteInputRing.h"
#include "engine/link/RemoteInputFlags.h"

#include <gtest/gtest.h>

using Log = std::vector<std::string>;
using E = RemoteInputEvent;

// Each case sends one event to a new tree and compares the whole log, so a delivery too many fails
// like a missing one. Sent positions are the window's, logged ones the component's: 65,55 less the
// panel's 50,40 and the knob's 10,10 is 5,5.
TEST (EditorHostReplay, ClicksLandOnTheDeepestComponentUnderThePointer)
{
    struct Case { const char* what; int x, y; uint8_t type; const char* zone; Log expected; };
    // 230,140 lies in the panel but beside both knobs. While the panel is the current zone, the
    // editor behind it gets the click at 230,140; with another zone name or none, the panel gets
    // it at 180,100.
    const Case cases[] = {
        { "knob in the current zone panel", 65, 55, E::mouseDown, "Zone 1", { "knobA enter 5,5", "knobA down 5,5" } },
        { "second knob, double-click", 155, 55, E::mouseDoubleClick, "Zone 1", { "knobB enter 5,5", "knobB double 5,5" } },
        { "button straight in the editor", 310, 5, E::mouseDown, "Zone 1", { "button enter 10,5", "button down 10,5" } },
        { "empty part of the current zone panel goes past it", 230, 140, E::mouseDown, "Zone 1",
          { "editor enter 230,140", "editor down 230,140" } },
        { "empty part of a panel that is not the current zone", 230, 140, E::mouseDown, "Zone 3",
          { "panel enter 180,100", "panel down 180,100" } },
        { "empty part with no zone panel named", 230, 140, E::mouseDown, "", { "panel enter 180,100", "panel down 180,100" } },
        { "move over a knob", 65, 55, E::mouseMove, "Zone 1", { "knobA enter 5,5", "knobA move 5,5" } },
        { "below the editor: the window itself", 200, 280, E::mouseDown, "Zone 1", { "window down 200,280" } },
        { "up with nothing pressed", 65, 55, E::mouseUp, "Zone 1", { "knobA enter 5,5", "knobA up 5,5", "knobA exit 5,5" } },
    };

    for (const auto& c : cases)
    {
        EditorTree tree;
        // Ends the editor at row 260, so that 200,280 has only the window under it.
        tree.editor.setSize (400, 260);
        tree.host.zonePanelId = c.zone;
        tree.send (c.type, c.x, c.y, E::leftButton);
        EXPECT_EQ (tree.replay(), c.expected) << c.what;
    }
}

TEST (EditorHostReplay, EmptyPartOfAZonePanelInTheWindowReachesTheWindow)
{
    // The panel moves from the editor to the window and keeps its bounds. Since the editor sits at
    // 0,0, the positions of the knobs in the window stay the same.
    EditorTree tree;
    tree.editor.removeChildComponent (&tree.panel);
    tree.window.addAndMakeVisible (tree.panel);

    tree.send (E::mouseDown, 65, 55, E::leftButton);
    EXPECT_EQ (tree.replay(), (Log { "knobA enter 5,5", "knobA down 5,5" }));

    // The knob that had the pointer is left, and the key target forgotten.
    tree.send (E::mouseDown, 230, 140, E::leftButton);
    // 'q' is 0x71, hence the 71 in the log. After a press on the window itself the key goes
    // straight to the editor, without the window being offered it first.
    tree.send (E::key, 'q', 0, E::leftButton);
    // The knob's exit has the position 230,140 of the new press, in the coordinates of the
    // component pressed and not those of the knob being left.
    EXPECT_EQ (tree.replay(), (Log { "knobA exit 230,140", "window down 230,140", "editor key 71" }));
}

TEST (EditorHostReplay, DragFromAnEmptyPartOfTheZonePanelMovesInTheEditorsCoordinates)
{
    // The search went into the panel before it gave up on it: the drag's offset is the editor's alone.
    EditorTree tree;
    // If the panel's 50,40 were still counted in the offset, the drag would arrive as 190,110 and
    // not as 240,150.
    tree.send (E::mouseDown, 230, 140, E::leftButton);
    tree.send (E::mouseDrag, 240, 150, E::leftButton);
    EXPECT_EQ (tree.replay(), (Log { "editor enter 230,140", "editor down 230,140", "editor drag 240,150" }));
}

TEST (EditorHostReplay, DragAndUpStayWithTheComponentPressed)
{
    EditorTree tree;
    // knobA starts at 60,50 in the window. The drag to 310,5 therefore reaches it as 250,-45,
    // although the pointer is by then over the button.
    tree.send (E::mouseDown, 65, 55, E::leftButton);
    tree.send (E::mouseDrag, 80, 60, E::leftButton);
    tree.send (E::mouseDrag, 310, 5, E::leftButton);
    // The release first moves the hover from the knob to the button, then gives the up to the
    // pressed knob and leaves it. That is why knobA has two exits in the log.
    tree.send (E::mouseUp, 310, 5);

    EXPECT_EQ (tree.replay(), (Log { "knobA enter 5,5", "knobA down 5,5", "knobA drag 20,10", "knobA drag 250,-45",
                                     "knobA exit 10,5", "button enter 10,5", "knobA up 250,-45", "knobA exit 250,-45" }));

    // Nothing is pressed any more: a drag reaches nobody, the next move enters where the pointer is.
    tree.send (E::mouseDrag, 320, 8);
    // The button was entered during the release, yet it is entered again here, because a release
    // ends with no component hovered.
    tree.send (E::mouseMove, 320, 8);
    EXPECT_EQ (tree.replay(), (Log { "button enter 20,8", "button move 20,8" }));
}

TEST (EditorHostReplay, KeysGoToTheLastClickedComponentThenTheWindowThenTheEditor)
{
    // JUCE's code for this key differs between platforms, so the expected text is computed and not
    // written out.
    const int code = juce::KeyPress::upKey;
    const auto hexCode = juce::String::toHexString (code).toStdString();

    EditorTree tree;
    // Puts the pointer over the editor, which accounts for the "editor exit" expected after the
    // first click. The lines of this move itself are not checked.
    tree.send (E::mouseMove, 0, 0);
    tree.replay();

    // No click yet: the editor. Key-up records are received and dropped.
    tree.host.pushInput (E::forKey (code, E::leftButton | E::shift, 0));
    // In a key record the leftButton flag stands for key down. This one lacks it, so it is the
    // key-up and adds no line.
    tree.host.pushInput (E::forKey (code, E::shift, 0));
    EXPECT_EQ (tree.replay(), (Log { "editor key " + hexCode }));
    EXPECT_EQ (tree.editor.lastKey.getKeyCode(), code);
    EXPECT_TRUE (tree.editor.lastKey.getModifiers().isShiftDown());

    tree.send (E::mouseDown, 65, 55, E::leftButton);
    tree.send (E::mouseUp, 65, 55);
    tree.host.pushInput (E::forKey ('a', E::leftButton, 'a'));
    // The click target outlives the release. As nobody consumes 'a' (0x61), it passes from the
    // knob to the window and on to the editor.
    EXPECT_EQ (tree.replay(), (Log { "editor exit 5,5", "knobA enter 5,5", "knobA down 5,5", "knobA up 5,5",
                                     "knobA exit 5,5", "knobA key 61", "window key 61", "editor key 61" }));
    EXPECT_EQ (tree.editor.lastKey.getTextCharacter(), (juce::juce_wchar) 'a');

    // A target that returns true ends the chain, so neither window nor editor sees the next key.
    tree.knobA.consumesKeys = true;
    tree.host.pushInput (E::forKey ('b', E::leftButton, 'b'));
    EXPECT_EQ (tree.replay(), (Log { "knobA key 62" }));

    // resetInput forgets the key target.
    tree.host.resetInput();
    tree.host.pushInput (E::forKey ('c', E::leftButton, 'c'));
    // Without a click target the window is passed over too, and the editor alone is offered the
    // key.
    EXPECT_EQ (tree.replay(), (Log { "editor key 63" }));
}

TEST (EditorHostReplay, WheelGoesWhereThePointerIsWithDeltasInThousandths)
{
    EditorTree tree;
    // Has to come before any move in this test, while no component is hovered. The -250 is a
    // delta, not a position.
    tree.send (E::mouseWheelMove, 0, -250);
    EXPECT_EQ (tree.replay(), Log {}) << "no component has had the pointer yet";

    tree.send (E::mouseMove, 65, 55);
    // 500 and -250 thousandths arrive as 0.5 and -0.25. The record's x and y hold the deltas, so
    // the logged 5,5 comes from the move before.
    tree.send (E::mouseWheelMove, 500, -250, E::shift);
    EXPECT_EQ (tree.replay(), (Log { "knobA enter 5,5", "knobA move 5,5", "knobA wheel 5,5 0.5/-0.25" }));

    // The wheel's deltas are no position: a click afterwards still lands under the pointer.
    tree.send (E::mouseDown, 65, 55, E::leftButton);
    // No second enter: the knob is still the hovered component after the wheel.
    EXPECT_EQ (tree.replay(), (Log { "knobA down 5,5" }));
}

TEST (EditorHostReplay, EventsCarryTheModifiersOfTheirFlags)
{
    using M = juce::ModifierKeys;
    struct Case { uint8_t flags; int expected; };
    // popupMenuClick means the right button with or without the rightButton flag beside it. The
    // expected bits are combined with |, which also holds on platforms where JUCE gives command
    // and ctrl the same bit.
    const Case cases[] = {
        { E::leftButton, M::leftButtonModifier },
        { E::rightButton | E::popupMenuClick, M::rightButtonModifier },
        { E::popupMenuClick, M::rightButtonModifier },
        { E::middleButton | E::shift, M::middleButtonModifier | M::shiftModifier },
        { E::leftButton | E::ctrl | E::command, M::leftButtonModifier | M::ctrlModifier | M::commandModifier },
        { E::leftButton | E::alt, M::leftButtonModifier | M::altModifier },
    };

    for (const auto& c : cases)
    {
        EditorTree tree;
        tree.send (E::mouseDown, 65, 55, c.flags);
        tree.replay();
        // The raw flags are compared whole, so a modifier too many fails as well. The cast makes
        // gtest print a number where uint8_t would print a character.
        EXPECT_EQ (tree.knobA.lastModifiers.getRawFlags(), c.expected) << (int) c.flags;
    }

    EditorTree tree;
    tree.send (E::mouseDown, 65, 55, E::rightButton | E::popupMenuClick);
    tree.replay();
    // The question a JUCE component asks to decide whether a click should open its context menu.
    EXPECT_TRUE (tree.knobA.lastModifiers.isPopupMenu());
}

TEST (EditorHostReplay, PointerOutsideTheShellEditorCachesPainting)
{
    struct Case { const char* what; std::vector<uint8_t> types; bool cached; };
    // Each case begins with the exit that turns caching on and expects the state after its last
    // event. Enter, move, wheel and key turn it off again; a press does not.
    const Case cases[] = {
        { "exit", { E::mouseExit }, true },
        { "exit, enter", { E::mouseExit, E::mouseEnter }, false },
        { "exit, move", { E::mouseExit, E::mouseMove }, false },
        { "exit, wheel", { E::mouseExit, E::mouseWheelMove }, false },
        { "exit, key", { E::mouseExit, E::key }, false },
        { "exit, down", { E::mouseExit, E::mouseDown }, true },
    };

    for (const auto& c : cases)
    {
        EditorTree tree;
        // A case's events go through a single replay. For the wheel and the key, 10 and 280 are
        // not a position, which makes no difference to the flag.
        for (auto type : c.types)
            tree.send (type, 10, 280);
        tree.replay();
        EXPECT_EQ (tree.host.isPaintingCached(), c.cached) << c.what;
    }
}

TEST (EditorHostReplay, HoverEndsWhenThePointerLeavesTheEditorOrADialogCoversIt)
{
    // The shell's pointer left its window (to move it, or a window came over it): the knob is left.
    EditorTree tree;
    tree.send (E::mouseMove, 65, 55);
    // The exit event is sent with the knob's position, so it must end the hover even though the
    // pointer is still over a component there.
    tree.send (E::mouseExit, 65, 55);
    EXPECT_EQ (tree.replay(), (Log { "knobA enter 5,5", "knobA move 5,5", "knobA exit 5,5" }));
    tree.send (E::mouseMove, 66, 55);
    EXPECT_EQ (tree.replay(), (Log { "knobA enter 6,5", "knobA move 6,5" })) << "and entered again when it comes back";

    // A box opened by a click: the knob is left before the box shows, and the up that waited for the box
    // leaves nothing entered behind.
    tree.send (E::mouseDown, 155, 55, E::leftButton);
    tree.replay();
    // Emptied by hand because dialogOpens delivers the exit at once, without a replay.
    tree.log.clear();
    tree.host.dialogOpens();
    EXPECT_EQ (tree.log, (Log { "knobB exit 5,5" }));
    // The replay above ended with frameSent, so a frame that is ready now was rendered by
    // dialogOpens.
    EXPECT_NE (tree.host.getReadyFrame(), nullptr) << "the frame without the hover is sent while the box waits";
    tree.host.frameSent();
    // The hover has already ended when the release arrives, so the knob is entered for it and left
    // again right after.
    tree.send (E::mouseUp, 155, 55);
    EXPECT_EQ (tree.replay(), (Log { "knobB enter 5,5", "knobB up 5,5", "knobB exit 5,5" }));
    tree.send (E::mouseMove, 155, 55);
    EXPECT_EQ (tree.replay(), (Log { "knobB enter 5,5", "knobB move 5,5" }));

    // New panels: the component the pointer was over is left before it is forgotten.
    tree.log.clear();
    tree.host.resetInput();
    EXPECT_EQ (tree.log, (Log { "knobB exit 5,5" }));
    tree.log.clear();
    tree.host.endHover();
    EXPECT_TRUE (tree.log.empty()) << "nothing is left twice";
}

TEST (EditorHostReplay, TheShownWindowIsAskedForAtEachPressAndKeptWhenNoneIsFound)
{
    EditorTree tree;
    EXPECT_FALSE (tree.host.getShownWindowBounds().has_value());
    tree.send (E::mouseDown, 65, 55, E::leftButton);
    tree.replay();
    // With no findShownWindow set, a press must still work and leave the bounds empty.
    EXPECT_FALSE (tree.host.getShownWindowBounds().has_value()) << "nobody to ask";

    int asked = 0;
    // The callback captures this by reference, so each step below changes the answer by assigning
    // to it.
    std::optional<juce::Rectangle<int>> found (juce::Rectangle<int> (10, 20, 400, 300));
    tree.host.findShownWindow = [&] { ++asked; return found; };
    for (auto type : { E::mouseMove, E::mouseUp, E::mouseDrag, E::mouseWheelMove, E::mouseEnter, E::mouseExit, E::key })
        tree.send (type, 65, 55);
    tree.replay();
    EXPECT_EQ (asked, 0) << "only a press is surely over the shell's window";

    // found is the answer to the press, shown what the host must hold afterwards. They differ in
    // the last step, where nothing is found and the bounds of the step before stay.
    struct Step { uint8_t type; std::optional<juce::Rectangle<int>> found, shown; };
    const Step steps[] = {
        { E::mouseDown, juce::Rectangle<int> (10, 20, 400, 300), juce::Rectangle<int> (10, 20, 400, 300) },
        { E::mouseDoubleClick, juce::Rectangle<int> (50, 60, 400, 300), juce::Rectangle<int> (50, 60, 400, 300) },
        { E::mouseDown, std::nullopt, juce::Rectangle<int> (50, 60, 400, 300) },   // the bare desktop
    };
    for (const auto& step : steps)
    {
        found = step.found;
        tree.send (step.type, 65, 55, E::leftButton);
        tree.replay();
        EXPECT_EQ (tree.host.getShownWindowBounds(), step.shown) << (int) step.type;
    }
    // One question for each of the three presses, the one without an answer included, and none for
    // the seven events sent before them.
    EXPECT_EQ (asked, 3);
}

TEST (EditorHostReplay, TooltipShowsOnceThePointerHasRested)
{
    EditorTree tree;
    // Given a parent, the tooltip window is a child component and needs no window on the desktop.
    juce::TooltipWindow tip (&tree.editor, 700);

    tree.send (E::mouseMove, 65, 55);
    tree.replay();
    // Set after the move has been replayed, because a change of the hovered component drops a
    // waiting text, as the end of this test shows.
    tree.host.tooltipText = "Cutoff";   // what a knob sets when the pointer reaches it

    // Exactly at the limit nothing may show yet; the 1 ms added below takes the wait past it.
    tree.now += RemoteEditorHost::tooltipDelayMs;
    tree.replay();
    EXPECT_FALSE (tip.isVisible()) << "not before the delay is over";
    EXPECT_EQ (tree.host.tooltipText, "Cutoff");

    tree.now += 1;
    tree.replay();
    EXPECT_TRUE (tip.isVisible());
    // Showing the text uses it up, so the same text is not waiting for another replay.
    EXPECT_TRUE (tree.host.tooltipText.isEmpty());

    tree.send (E::mouseDown, 155, 55, E::leftButton);
    tree.replay();
    EXPECT_FALSE (tip.isVisible()) << "a click hides it";

    // A text waiting when the pointer moves to another component is dropped.
    tree.host.tooltipText = "Resonance";
    // The press above left the pointer over knobB, so this move to knobA is a change of component.
    tree.send (E::mouseMove, 65, 55);
    tree.replay();
    tree.now += 5000;
    tree.replay();
    EXPECT_FALSE (tip.isVisible());
}

TEST (EditorHostReplay, QueuedInputIsDroppedByResetsAndOnlyReplayedWhileAttached)
{
    EditorTree tree;
    tree.send (E::mouseDown, 65, 55, E::leftButton);
    // Empties the queue at once, while requestInputReset below only leaves a request that the next
    // replay carries out.
    tree.host.resetInput();
    EXPECT_EQ (tree.replay(), Log {});

    tree.send (E::mouseDown, 65, 55, E::leftButton);
    tree.host.requestInputReset();
    EXPECT_EQ (tree.replay(), Log {}) << "a reset asked for by the input thread happens before the replay";

    tree.send (E::mouseDown, 65, 55, E::leftButton);
    // The press is still unplayed when the window goes. A replay without a window delivers
    // nothing.
    tree.host.detach();
    EXPECT_EQ (tree.replay(), Log {});
    EXPECT_FALSE (tree.host.isActive());

    // Attaching again starts with an empty ring.
    tree.host.attach (tree.window, tree.editor, {});
    // Checked before anything new is sent, so a press left from before the detach would be counted
    // here.
    EXPECT_EQ (tree.host.getNumQueuedInputs(), 0);
    tree.send (E::mouseDown, 65, 55, E::leftButton);
    EXPECT_EQ (tree.replay(), (Log { "knobA enter 5,5", "knobA down 5,5" }));
}

TEST (EditorHostReplay, DeletedComponentsAreForgotten)
{
    EditorTree tree;
    auto extra = std::make_unique<RecordingComponent> ("extra", tree.log);
    // Covers part of the editor's lowest rows. It was added to the window after the editor and so
    // lies in front of it.
    extra->setBounds (0, 270, 50, 20);
    tree.window.addAndMakeVisible (*extra);

    tree.send (E::mouseDown, 10, 275, E::leftButton);
    EXPECT_EQ (tree.replay(), (Log { "extra enter 10,5", "extra down 10,5" }));

    // At this moment the component is hovered, pressed and the target for keys, so the host has to
    // let go of it in all three roles.
    extra.reset();
    tree.send (E::mouseDrag, 12, 276, E::leftButton);
    tree.send (E::mouseUp, 12, 276);
    tree.host.pushInput (E::forKey ('x', E::leftButton, 'x'));
    // The drag has lost its component and adds no line. The release lands on the editor, now
    // uncovered at that spot, and the key, 0x78, goes to the editor alone.
    EXPECT_EQ (tree.replay(), (Log { "editor enter 12,276", "editor up 12,276", "editor exit 12,276", "editor key 78" }));
}

TEST (RemoteInputRing, HoldsAtMost1023AndNeverLaps)
{
    RemoteInputRing ring;
    // x carries a running number by which the reader can check the order.
    auto event = [] (int i) { RemoteInputEvent e; e.x = (int16_t) i; return e; };

    for (int i = 0; i < RemoteInputRing::capacity; ++i)
        ASSERT_TRUE (ring.push (event (i))) << i;

    EXPECT_FALSE (ring.push (event (9999))) << "full: the newest is dropped";
    EXPECT_EQ (ring.getNumWaiting(), RemoteInputRing::capacity);

    RemoteInputEvent e;
    ASSERT_TRUE (ring.pop (e));
    EXPECT_EQ (e.x, 0);
    // One pop frees exactly one place: this event fits and the next one is refused.
    EXPECT_TRUE (ring.push (event (1023)));
    EXPECT_FALSE (ring.push (event (9999)));

    for (int i = 1; i <= 1023; ++i)
    {
        ASSERT_TRUE (ring.pop (e));
        ASSERT_EQ (e.x, i) << "every event once, in order, none written over";
    }
    EXPECT_FALSE (ring.pop (e));

    // Across the wrap many times over, in uneven batches.
    int written = 0, read = 0;
    // Batches of 0 to 16 writes and 0 to 12 reads repeat with periods of 17 and 13, so the wrap is
    // crossed at varying fill levels. More is written than read, which leaves events for
    // discardAll to remove.
    for (int round = 0; round < 400; ++round)
    {
        // written advances only when a push is accepted, so the numbers in the ring have no gaps.
        for (int k = 0; k < round % 17; ++k)
            if (ring.push (event (written)))
                ++written;
        for (int k = 0; k < round % 13; ++k)
        {
            if (! ring.pop (e))
                break;
            ASSERT_EQ (e.x, (int16_t) read++);
        }
    }
    ring.discardAll();
    EXPECT_EQ (ring.getNumWaiting(), 0);
    EXPECT_FALSE (ring.pop (e));
    // Proves that the loop wrote more events than the ring can hold at once, so it did wrap.
    EXPECT_GT (written, 1024);
}

TEST (RemoteInputRing, OneWriterThreadOneReaderLoseNothing)
{
    RemoteInputRing ring;
    // Far more than the ring holds, so the writer can finish only while the reader is taking
    // events out.
    constexpr int total = 200000;
    std::atomic<bool> failed { false };

    std::thread writer ([&]
    {
        for (int i = 0; i < total;)
        {
            RemoteInputEvent e;
            // The number is too large for a 16-bit field, so x takes the low 15 bits and y the
            // rest: 100000 becomes x = 1696 and y = 3. Neither half turns negative, so the reader
            // can join them with a shift and an or.
            e.x = (int16_t) (i & 0x7fff);
            e.y = (int16_t) (i >> 15);
            // The count moves on only after an accepted push, so a number refused by a full ring
            // is tried again.
            if (ring.push (e))
                ++i;
            else
                std::this_thread::yield();
        }
    });

    int expected = 0;
    RemoteInputEvent e;
    while (expected < total && ! failed)
    {
        // An empty ring only means that the writer is behind, so the reader gives way and asks
        // again without counting.
        if (! ring.pop (e))
        {
            std::this_thread::yield();
            continue;
        }
        if ((e.x | (e.y << 15)) != expected)
            failed = true;
        ++expected;
    }

    writer.join();
    EXPECT_FALSE (failed.load());
    EXPECT_EQ (expected, total);
}

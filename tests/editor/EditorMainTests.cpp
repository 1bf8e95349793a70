// The editor's own component: its two states, what it paints from the generated default skin, the clicks on
// the skin's areas, the confirmation box, the data-folder locate action, the timer and the job queue's hooks.
#include "tests/support/ImagePixels.h"
#include "PanelFixture.h"
#include "editor/MEditorDialogs.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "platform/MSettingsFile.h"
#include "engine/app/RemoteEditorHost.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace
{
    /** Whether every opaque pixel of a piece of a skin image appears unchanged at a place of a painting,
        except inside the areas given (drawn over later). */
    bool showsPiece (const juce::Image& painting, juce::Point<int> at, const juce::Image& source, juce::Rectangle<int> piece,
                     const juce::RectangleList<int>& coveredLater = {})
    {
        // The piece is measured in the source image and the place in the painting, so both loops
        // count from 0 and one x, y offset serves both images.
        const juce::Image::BitmapData out (painting, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        int compared = 0;
        for (int y = 0; y < piece.getHeight(); ++y)
            for (int x = 0; x < piece.getWidth(); ++x)
            {
                const auto expected = in.getPixelColour (piece.getX() + x, piece.getY() + y);
                // A half-transparent source pixel is mixed with what lies below it when painted,
                // so its colour can't be found again in the painting; only fully opaque ones are
                // compared. Places painted over afterwards are skipped for the same reason.
                if (expected.getAlpha() != 255 || coveredLater.containsPoint (at + juce::Point<int> (x, y)))
                    continue;
                ++compared;
                if (out.getPixelColour (at.x + x, at.y + y) != expected)
                    return false;
            }
        // A piece of which no pixel could be compared counts as not shown. Otherwise a fully
        // transparent or fully covered piece would pass without proving anything.
        return compared > 0;
    }
}

/** The knob tests' processor on the generated default data folder; here the editor is made on it. */
class EditorMain : public KnobFixture
{
protected:
    // Makes nothing: it hands out the fixture's processor, and the tests construct their own
    // editor on it, most of them after setting up the state that the editor has to start from.
    MirvoTqAudioProcessor& create()   { return *processor; }

    /** A click of the left (or right) button at a point of the editor. */
    static juce::MouseEvent clickAt (juce::Component& c, juce::Point<int> at, bool right = false)
    {
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        // The point is passed twice, as the current position and as the place of the press, so the
        // event is a click without any drag distance.
        return event (c, juce::ModifierKeys (mods), at.x, at.y, at.x, at.y);
    }
};

//==============================================================================
TEST_F (EditorMain, TheErrorStateIs600SquareWithItsTextAndItsTimerForTheFrames)
{
    auto& p = create();
    // Set before the editor is constructed, because this test is about an editor that starts in
    // the error state: no panels are built, hence no child components below.
    p.getDataFiles()->folder.setErrorMessage ("Something is wrong\nwith the data folder");
    MirvoTqAudioProcessorEditor editor (p);

    EXPECT_EQ (editor.getWidth(), 600);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_TRUE (editor.isTimerRunning()) << "the remote host renders the text and replays its click on the timer";
    EXPECT_EQ (editor.getNumChildComponents(), 0);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (pixels.getPixelColour (5, 5), juce::Colours::black);
    // Counts rows, not pixels: the inner loop breaks at the first bright pixel of a row. Each such
    // row must lie between 200 and 400, around the middle of the 600.
    int whiteRows = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            if (pixels.getPixelColour (x, y).getBrightness() > 0.9f)
            {
                ++whiteRows;
                EXPECT_GT (y, 200) << "the text is centred vertically";
                EXPECT_LT (y, 400);
                break;
            }
    EXPECT_GT (whiteRows, 30) << "two lines of 24-pixel text";
}

TEST_F (EditorMain, TheSkinShowsTheSelectorsOfPageAndZoneAndALedPerZoneWithLayers)
{
    // The page selector and the zone selector are each one image that stacks a picture per state.
    // The test paints the editor for three page and zone pairs and looks for the matching slice at
    // the place the skin gives.
    auto& p = create();
    auto* program = model().getCurrentProgramRecord();
    const auto& skin = p.getDataFiles()->skin;
    struct Case { int page, zone; };
    for (const auto c : { Case { 0, 0 }, Case { 1, 2 }, Case { 2, 3 } })
    {
        model().setEditorPage (c.page);
        model().setCurrentZone (c.zone);
        MirvoTqAudioProcessorEditor editor (p);
        for (auto* child : editor.getChildren())
            child->setVisible (false);   // the skin alone
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false);

        const auto& envelope = skin.images[MSkinDescription::envelope];
        // Three pictures lie one above the other, so for page 2 the slice starts at 2 * third.
        const int third = envelope.getHeight() / 3;
        EXPECT_TRUE (showsPiece (image, skin.envelopeSelector.getPosition(), envelope,
                                 { 0, c.page * third, envelope.getWidth(), third })) << c.page;
        const auto& led = skin.images[MSkinDescription::knob0 + 11];
        const int half = led.getHeight() / 2;
        // The LEDs are painted over the zone selector, so the comparison of the selector has to
        // leave their areas out. The areas take the size of the painted LED picture, half the
        // image's height, and not the size stored in the skin.
        juce::RectangleList<int> leds;
        for (const auto& area : skin.zoneLED)
            leds.add (area.withSize (led.getWidth(), half));

        const auto& zones = skin.images[MSkinDescription::zoneSelectors];
        const int quarter = zones.getHeight() / 4;
        EXPECT_TRUE (showsPiece (image, skin.zoneSelector.getPosition(), zones,
                                 { 0, c.zone * quarter, zones.getWidth(), quarter }, leds)) << c.zone;

        // The upper half of the LED image stands for a zone without layers and the lower half for
        // one with layers. All four zones are checked, whichever is the current one.
        for (int z = 0; z < 4; ++z)
            EXPECT_TRUE (showsPiece (image, skin.zoneLED[z].getPosition(), led,
                                     { 0, program->layers[z].isEmpty() ? 0 : half, led.getWidth(), half })) << z;
    }
}

TEST_F (EditorMain, TheEnvelopeSelectorIsClickedInThirdsAndTheZoneSelectorInQuarters)
{
    auto& p = create();
    MirvoTqAudioProcessorEditor editor (p);
    const auto envelope = p.getDataFiles()->skin.envelopeSelector;
    const auto zones = p.getDataFiles()->skin.zoneSelector;
    // The page is chosen by the height within its selector and the zone by the width within its
    // own. A division's last pixel is the one at the full multiple: with a selector 90 high, t is
    // 30, so offsets 0 and 30 give page 0, 31 and 60 give page 1, and 61 gives page 2.
    const int t = envelope.getHeight() / 3, q = zones.getWidth() / 4;

    struct Case { int offset, expected; };
    for (const auto c : { Case { 0, 0 }, Case { t, 0 }, Case { t + 1, 1 }, Case { 2 * t, 1 }, Case { 2 * t + 1, 2 } })
    {
        // An impossible page first, so that a click that sets nothing can't pass on the value left
        // by the case before, or on a page that was 0 already.
        model().setEditorPage (-1);
        editor.mouseDown (clickAt (editor, envelope.getPosition() + juce::Point<int> (1, c.offset)));
        EXPECT_EQ (model().getEditorPage(), c.expected) << "envelope offset " << c.offset;
    }
    for (const auto c : { Case { 0, 0 }, Case { q, 0 }, Case { q + 1, 1 }, Case { 2 * q + 1, 2 }, Case { 3 * q, 2 },
                          Case { 3 * q + 1, 3 } })
    {
        // Reset for the same reason as the page above. With a width of 80, q is 20: offset 60
        // still gives zone 2 and 61 gives zone 3.
        model().setCurrentZone (-1);
        editor.mouseDown (clickAt (editor, zones.getPosition() + juce::Point<int> (c.offset, 1)));
        EXPECT_EQ (p.getCurrentZone(), c.expected) << "zone offset " << c.offset;
    }
}

TEST_F (EditorMain, PreviousAndNextProgramStopAtTheEnds)
{
    auto& p = create();
    MirvoTqAudioProcessorEditor editor (p);
    const auto previous = p.getDataFiles()->skin.previousPreset.getCentre();
    const auto next = p.getDataFiles()->skin.nextPreset.getCentre();

    // Programs run from 0 to 127 and don't wrap: the first and last case press against an end and
    // must stay where they are, the two between move by one.
    struct Case { int from; juce::Point<int> at; int expected; };
    for (const auto c : { Case { 0, previous, 0 }, Case { 5, previous, 4 }, Case { 5, next, 6 }, Case { 127, next, 127 } })
    {
        p.setCurrentProgram (c.from);
        editor.mouseDown (clickAt (editor, c.at));
        EXPECT_EQ (p.getCurrentProgram(), c.expected) << c.from;
    }
}

TEST_F (EditorMain, TheWavebankMenuListsTheBanksAndLogoAndPresetNameReachTheirMenus)
{
    // Replaces the three actions with a note of their name, so the clicks go through the editor's
    // real mouse handling but open no menu, and the order of the calls can be compared at the end.
    struct Recording : MirvoTqAudioProcessorEditor
    {
        using MirvoTqAudioProcessorEditor::MirvoTqAudioProcessorEditor;
        void showOptionsMenu() override   { calls.add ("options"); }
        void showProgramsMenu() override  { calls.add ("programs"); }
        void panic() override             { calls.add ("panic"); }
        juce::StringArray calls;
    };
    auto& p = create();
    Recording editor (p);
    const auto& skin = p.getDataFiles()->skin;
    // Answers 0, which is JUCE's result for a menu closed without a choice; the fixture still
    // records the items the menu offered.
    answerMenus (0);

    editor.mouseDown (clickAt (editor, skin.wavebank[2].getCentre()));
    ASSERT_EQ (menus.size(), 1u);
    const auto& names = p.getDataFiles()->names.wavebankNames;
    ASSERT_EQ ((int) menus[0].size(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        // Item ids start at 1 because 0 means that nothing was chosen. The tick belongs to the
        // bank that the current program holds for zone 0 in slot 2, the slot that was clicked.
        EXPECT_EQ (menus[0][(size_t) i].id, i + 1);
        EXPECT_EQ (menus[0][(size_t) i].ticked, names[i] == model().getCurrentProgramRecord()->wavebankNames[0][2]) << i;
    }

    // The same area answers differently to the two buttons: left opens the options, right calls
    // panic.
    editor.mouseDown (clickAt (editor, skin.logo.getCentre()));
    editor.mouseDown (clickAt (editor, skin.logo.getCentre(), true));
    editor.mouseDown (clickAt (editor, skin.presetName.getCentre()));
    EXPECT_EQ (editor.calls, juce::StringArray ({ "options", "panic", "programs" }));
}

TEST_F (EditorMain, AChosenWavebankLoadsIntoTheSlotOfTheCurrentZone)
{
    auto& p = create();
    // A zone other than 0, so that a load that ignored the current zone would end up in the wrong
    // record entry and be noticed.
    model().setCurrentZone (1);
    MirvoTqAudioProcessorEditor editor (p);
    const auto& names = p.getDataFiles()->names.wavebankNames;
    ASSERT_GE (names.size(), 2);
    // Picks a bank that the slot doesn't hold yet, so that the load makes a visible difference:
    // index 1 if bank 0 is already there, otherwise index 0. This is why at least two banks are
    // needed.
    const auto other = names[0] == model().getCurrentProgramRecord()->wavebankNames[1][3] ? 1 : 0;

    // The menu answer is the item id, one more than the bank's index: bank 1 is chosen with 2.
    answerMenus (other + 1);
    editor.mouseDown (clickAt (editor, p.getDataFiles()->skin.wavebank[3].getCentre()));
    EXPECT_EQ (model().getCurrentProgramRecord()->wavebankNames[1][3], names[other]);
    // The name in the program record and the waveforms actually loaded are kept apart, so both
    // must have followed the choice.
    EXPECT_EQ (p.getWaveforms().getLastLoadedName (1, 3), names[other]);
}

TEST_F (EditorMain, ConfirmationIsAskedUntilTheUserAnswersAlways)
{
    auto& p = create();
    MirvoTqAudioProcessorEditor editor (p);
    auto& settings = *p.getDataFiles()->settings.mainSettings;
    // Without a stored value the editor must fall back to asking, which the first case below
    // shows.
    settings.removeValue ("Ask Confirm Box");

    struct Case { int answer; bool confirmed; };
    // Answer 1 confirms and 0 refuses. Neither changes the setting, so the second case gets a box
    // again, and so does the one after it.
    for (const auto c : { Case { 1, true }, Case { 0, false } })
    {
        BoxAnswerer boxes (c.answer);
        EXPECT_EQ (editor.askConfirmation ("Remove Step"), c.confirmed);
        EXPECT_EQ (boxes.titles.size(), 1);
        EXPECT_EQ (boxes.titles[0], "Remove Step");
    }
    {
        // Answer 2 confirms as well, but also stores false under the setting, which ends the
        // asking.
        BoxAnswerer boxes (2);
        EXPECT_TRUE (editor.askConfirmation ("Remove Step"));
        EXPECT_EQ (boxes.titles.size(), 1);
    }
    // This one would refuse if a box came up, so a true result together with an empty title list
    // shows that the stored answer was used.
    BoxAnswerer none (0);
    EXPECT_TRUE (editor.askConfirmation ("Remove Step"));
    EXPECT_TRUE (none.titles.isEmpty());
    EXPECT_FALSE (settings.getBoolValue ("Ask Confirm Box", true));
}

TEST_F (EditorMain, TheTimerReplaysInputOnlyWhileNotBusy)
{
    auto& p = create();
    // Set before the editor is made; the zone index 2 comes back further down as the panel id
    // "Zone 3", which counts from 1.
    model().setCurrentZone (2);
    MirvoTqAudioProcessorEditor editor (p);
    EXPECT_TRUE (editor.isTimerRunning());

    RemoteEditorHost host;
    juce::Component window;
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addAndMakeVisible (editor);
    host.attach (window, editor, juce::File());
    host.showFrames (true);   // the shell's editor is open
    RemoteInputEvent move;
    move.type = RemoteInputEvent::mouseMove;
    ASSERT_TRUE (host.pushInput (move));

    // A tick during a job must leave the input in the queue and keep the timer going, so that the
    // event is replayed later instead of being lost or reaching panels about to be rebuilt.
    editor.busy = true;
    editor.timerCallback();
    EXPECT_EQ (host.getNumQueuedInputs(), 1);
    EXPECT_TRUE (editor.isTimerRunning());

    editor.busy = false;
    editor.timerCallback();
    EXPECT_EQ (host.getNumQueuedInputs(), 0);
    EXPECT_EQ (host.zonePanelId, "Zone 3");
    EXPECT_TRUE (editor.isTimerRunning());

    // The data folder failing while the editor runs: from its next tick only the problem shows, and the
    // timer goes on sending it.
    p.getDataFiles()->folder.setErrorMessage ("gone");
    // Gives back the frame of the tick before, so that the ready frame examined below is the one
    // painted after the failure.
    host.frameSent();
    editor.timerCallback();
    EXPECT_TRUE (editor.isTimerRunning());
    for (auto* child : editor.getChildren())
        EXPECT_FALSE (child->isVisible()) << child->getName();
    ASSERT_NE (host.getReadyFrame(), nullptr);
    EXPECT_EQ (host.getReadyFrame()->getPixelAt (5, 5), juce::Colours::black);
    p.getDataFiles()->folder.setErrorMessage ({});
    // The window doesn't own the editor, and the host still refers to both. They are taken apart
    // here, before the local objects are destroyed.
    window.removeChildComponent (&editor);
    host.detach();
}

TEST_F (EditorMain, TheTimerIdlesWhileNoFramesAreShownAndComesBackWithItsTooltipWindow)
{
    auto& p = create();
    MirvoTqAudioProcessorEditor editor (p);
    RemoteEditorHost host;
    juce::Component window;
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addAndMakeVisible (editor);
    host.attach (window, editor, juce::File());
    // The tooltip window is a child of the editor, found by its type. Its number tells whether the
    // editor has dropped it or, after resuming, made it more than once.
    const auto tooltipWindows = [&] {
        int n = 0;
        for (auto* child : editor.getChildren())
            n += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
        return n;
    };
    ASSERT_EQ (tooltipWindows(), 1);

    // Frames shown: every tick is followed by the next.
    host.showFrames (true);
    editor.timerCallback();
    EXPECT_TRUE (editor.isTimerRunning());
    ASSERT_NE (host.getReadyFrame(), nullptr);
    host.frameSent();

    // The shell closed its editor: the tick after that still replays what came before the close and renders
    // the last frame, then the timer idles, and the tooltip window (which polls the pointer) goes with it.
    host.showFrames (false);
    RemoteInputEvent move;
    move.type = RemoteInputEvent::mouseMove;
    move.x = 5;
    move.y = 5;
    ASSERT_TRUE (host.pushInput (move));
    editor.timerCallback();
    EXPECT_EQ (host.getNumQueuedInputs(), 0);
    EXPECT_NE (host.getReadyFrame(), nullptr);
    EXPECT_FALSE (editor.isTimerRunning());
    EXPECT_EQ (tooltipWindows(), 0);

    // Input that comes while it idles keeps the next tick coming.
    ASSERT_TRUE (host.pushInput (move));
    // A queued input is reason enough for a tick even with frames switched off. Whoever pushes
    // input can ask this and then call resumeTicks, as the next line does.
    EXPECT_TRUE (host.wantsTicks());
    editor.resumeTicks();
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (tooltipWindows(), 1);
    editor.resumeTicks();
    EXPECT_EQ (tooltipWindows(), 1) << "a running timer is left as it is";
    // Frames are still off, so this tick takes the queued input and the timer idles again. The
    // part below starts from that stopped timer.
    editor.timerCallback();
    EXPECT_FALSE (editor.isTimerRunning());

    // A menu or box opened by a replayed click runs a message loop inside the tick: whoever resumes the
    // timer meanwhile must not start a second tick inside the first.
    struct Probe : juce::Component
    {
        MirvoTqAudioProcessorEditor* editor = nullptr;
        bool resumedInsideTick = false;
        void mouseDown (const juce::MouseEvent&) override
        {
            // Runs inside timerCallback, through the replay of the queued press. The timer's state
            // is noted right here, because after the tick it is running again and would tell
            // nothing.
            editor->resumeTicks();
            resumedInsideTick = editor->isTimerRunning();
        }
    } probe;
    probe.editor = &editor;
    // Covers the point (5, 5) that the press below is sent to, and stays on top so that no panel
    // of the editor receives it instead.
    probe.setBounds (0, 0, 10, 10);
    editor.addAndMakeVisible (probe);
    probe.setAlwaysOnTop (true);
    RemoteInputEvent down;
    down.type = RemoteInputEvent::mouseDown;
    down.x = 5;
    down.y = 5;
    down.buttonFlags = RemoteInputEvent::leftButton;
    ASSERT_TRUE (host.pushInput (down));
    // With frames shown again the timer must go on after the tick. So the two checks below differ
    // only in when they look: not running inside the tick, running after it.
    host.showFrames (true);
    editor.resumeTicks();
    editor.timerCallback();
    EXPECT_FALSE (probe.resumedInsideTick);
    EXPECT_TRUE (editor.isTimerRunning());

    editor.removeChildComponent (&probe);
    window.removeChildComponent (&editor);
    host.detach();
}

TEST_F (EditorMain, LocatingTheDataFolderNeedsItsWavebanksFolder)
{
    auto& p = create();
    p.getDataFiles()->folder.setErrorMessage ("no data folder");
    MirvoTqAudioProcessorEditor editor (p);
    // Kept to show that a refused folder leaves the registry value as it was.
    const auto before = MirvoDataFiles::getRegistryValue (MirvoDataFiles::registryKeyName, MirvoDataFiles::registryValueName);

    juce::File chosen;
    MEditorDialogs::Runner runner;
    juce::String title;
    // Stands in for the folder chooser. It captures by reference, so changing the chosen folder
    // later changes the next answer without installing another runner.
    runner.folder = [&] (const juce::String& t) { title = t; return chosen; };
    MEditorDialogs::setRunner (runner);

    // This folder has the product's folder but no Wavebanks inside it. The loop tries it after an
    // empty file, which is a chooser closed without a choice; both must end in one error box and
    // change neither the message nor the registry.
    const auto lacking = root.getChildFile ("elsewhere");
    lacking.getChildFile ("Mirvo TQ").createDirectory();
    for (const auto& folder : { juce::File(), lacking })
    {
        chosen = folder;
        BoxAnswerer boxes (1);
        // In the error state it is the release of the button that opens the chooser, anywhere in
        // the editor.
        editor.mouseUp (clickAt (editor, { 10, 10 }));
        EXPECT_EQ (boxes.titles.size(), 1);
        EXPECT_EQ (boxes.titles[0], "Error");
        EXPECT_EQ (p.getDataFiles()->folder.getErrorMessage(), "no data folder");
        EXPECT_EQ (MirvoDataFiles::getRegistryValue (MirvoDataFiles::registryKeyName, MirvoDataFiles::registryValueName), before);
    }
    EXPECT_EQ (title, "Locate the Mirvo Engine Data Folder\n(where you find folders for each Mirvo Product)");

    const auto good = root.getChildFile ("good");
    good.getChildFile ("Mirvo TQ/Wavebanks").createDirectory();
    // The folder above the product's own is what gets chosen and stored, not "Mirvo TQ" or
    // "Wavebanks" below it.
    chosen = good;
    BoxAnswerer boxes (1);
    editor.mouseUp (clickAt (editor, { 10, 10 }));
    EXPECT_TRUE (boxes.titles.isEmpty());
    // Success is told through the same error message, so the editor stays in its error state and
    // asks for a restart instead of building its panels.
    EXPECT_EQ (p.getDataFiles()->folder.getErrorMessage(), "Data Folder OK!\n\nPlease, restart the application to continue.");
    EXPECT_EQ (MirvoDataFiles::getRegistryValue (MirvoDataFiles::registryKeyName, MirvoDataFiles::registryValueName),
               good.getFullPathName());
    // The runner is shared by all editors and would outlive this test, with references to local
    // variables that are gone by then.
    MEditorDialogs::setRunner ({});
    p.getDataFiles()->folder.setErrorMessage ({});
}

TEST_F (EditorMain, TheProcessorsEditorIsTheJobQueuesHooksWhileItLives)
{
    auto& p = create();
    EXPECT_TRUE (p.hasEditor());
    // The caller owns the editor it gets here, so resetting the pointer below is what ends the
    // editor's life.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    auto* own = dynamic_cast<MirvoTqAudioProcessorEditor*> (editor.get());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (model().getEditorHooks(), own);
    EXPECT_FALSE (own->busy.load());

    // Before audio runs the job is applied at once: the hooks rebuild the panels and clear busy again.
    const int layers = model().getCurrentProgramRecord()->layers[p.getCurrentZone()].size();
    p.queueProcessingJob (ProcessingJob::addLayer, 0);
    EXPECT_EQ (model().getCurrentProgramRecord()->layers[p.getCurrentZone()].size(), layers + 1);
    EXPECT_FALSE (own->busy.load());

    editor.reset();
    // The editor must take itself out as hooks when it is destroyed, or the next job would call
    // into a deleted object.
    EXPECT_EQ (model().getEditorHooks(), nullptr);
    p.queueProcessingJob (ProcessingJob::refresh);   // reaches no editor
}

TEST_F (EditorMain, ResizingKeepsTheWidthStoresTheHeightAndStretchesTheStripsToTheBottom)
{
    auto& p = create();
    MirvoTqAudioProcessorEditor editor (p);
    const auto& skin = p.getDataFiles()->skin;
    EXPECT_EQ (editor.getWidth(), skin.backgroundTop.getWidth());
    EXPECT_EQ (editor.getHeight(), p.getDataFiles()->settings.mainSettings->getIntValue ("GUI Height", 740));
    // Equal minimum and maximum pin the width to the background picture, so only the height can be
    // changed. The least height is that of the top and bottom pictures together.
    EXPECT_EQ (editor.sizeLimits.getMinimumWidth(), skin.backgroundTop.getWidth());
    EXPECT_EQ (editor.sizeLimits.getMaximumWidth(), skin.backgroundTop.getWidth());
    EXPECT_EQ (editor.sizeLimits.getMinimumHeight(), skin.backgroundTop.getHeight() + skin.backgroundBottom.getHeight());

    // The new height must reach the settings at once, as later editors start from it. The corner
    // keeps its 16 by 16 size: at height 900 its top is 900 - 16 = 884.
    editor.setSize (editor.getWidth(), 900);
    EXPECT_EQ (p.getDataFiles()->settings.mainSettings->getIntValue ("GUI Height"), 900);
    EXPECT_EQ (editor.cornerResizer->getBounds(), juce::Rectangle<int> (editor.getWidth() - 16, 884, 16, 16));
    for (int z = 0; z < 4; ++z)
    {
        ASSERT_NE (editor.layerViewports[z], nullptr);
        // The viewports of all four zones are stretched, also those of zones not shown, so that
        // switching zones needs no new layout.
        EXPECT_EQ (editor.layerViewports[z]->getBottom(), 900) << z;
        EXPECT_EQ (editor.zonePanels[z]->getBounds(), editor.getLocalBounds()) << z;
    }
}

TEST_F (EditorMain, ResizingFromTheCornerAndBackInsideTheEnginesWindowPaintsTheSameImage)
{
    auto& p = create();
    // The current zone gets a layer, and the parameters are bound to it, before the editor is
    // made, so that the painting compared below includes more than an empty zone.
    auto& zone = *model().getCurrentProgramRecord()->layers[p.getCurrentZone()].add (new LayerRecord());
    zone.kindFlag = 1;
    p.bindParametersToSelection();
    MirvoTqAudioProcessorEditor editor (p);
    editor.setSize (editor.getWidth(), 740);

    // As the engine holds it: in a window without title bar, whose border puts the editor at (1, 1).
    juce::DocumentWindow window ("Mirvo TQ", juce::Colours::black, 0, false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (&editor, true);
    ASSERT_NE (editor.getPosition(), juce::Point<int>()) << "the case this test is about";

    auto paintWindow = [&window]
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
        return image;
    };
    const auto before = paintWindow();

    juce::Component& corner = *editor.cornerResizer;   // its mouse handlers are public only on Component
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The drag distance is the current position less that of the press, which stays at (8, 8). The
    // first round goes from 740 to 640 and the second back to 740, so the same image can be
    // expected.
    for (int dy : { -100, 100 })
    {
        corner.mouseDown (event (corner, mods, 8, 8, 8, 8));
        corner.mouseDrag (event (corner, mods, 8, 8 + dy, 8, 8));
        corner.mouseUp (event (corner, mods, 8, 8 + dy, 8, 8));
        EXPECT_EQ (editor.getHeight(), dy < 0 ? 640 : 740);
    }

    // The panels' positions count from the editor's own corner. If a resize used the editor's
    // place in the window instead, they would move to (1, 1) and the painting would shift with
    // them.
    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (editor.zonePanels[z]->getPosition(), juce::Point<int>()) << z;
    EXPECT_TRUE (samePixels (paintWindow(), before));
    // The window only borrows the editor, so it has to let go of it before both are destroyed.
    window.clearContentComponent();
}

TEST_F (PanelFixture, AJobSetsBusyAndTheRebuildScrollsBackUnlessAtTheTop)
{
    // Twelve layers make the strips taller than the viewport by more than 100, so the scroll
    // position 80 used below can really be reached and isn't cut to a smaller one.
    model().setCurrentZone (1);
    for (int i = 0; i < 12; ++i)
        addLayer (1, false);
    rebuild();
    auto& viewport = *editor->layerViewports[1];
    ASSERT_GT (viewport.getViewedComponent()->getHeight(), viewport.getHeight() + 100) << "the strips must scroll";

    // Cleared first, so that the flag seen afterwards can only come from jobQueued. The rebuild
    // further down is the counterpart that clears it.
    editor->busy = false;
    editor->jobQueued();
    EXPECT_TRUE (editor->busy.load());

    struct Case { int y, expected; };
    for (const auto c : { Case { 80, 80 }, Case { 0, 0 } })
    {
        viewport.setViewPosition (0, c.y);
        // Rebuilding replaces the strips, so the position has to be carried over: 80 must come
        // back as 80, while a view at the top stays at 0.
        rebuild();
        EXPECT_FALSE (editor->busy.load());
        EXPECT_EQ (editor->layerViewports[1]->getViewPosition().y, c.expected) << c.y;
    }
}

TEST_F (EditorMain, ClicksOnTheSkinInTheErrorStateWithAKnownFolderChangeNothingHarmful)
{
    // The processor's own failure (the default bank missing) comes after the skin was read: its areas are
    // real, the folder is known, and the editor has no panels.
    auto& p = create();
    p.getDataFiles()->folder.setErrorMessage (MirvoTqAudioProcessor::missingDefaultBankText);
    ASSERT_TRUE (p.getDataFiles()->folder.dataFolder.isNotEmpty());
    MirvoTqAudioProcessorEditor editor (p);
    MEditorDialogs::Runner runner;
    // Any menu that opened would get its first item chosen, so a click that still reached the
    // skin's areas would show as a change. The folder chooser is always closed without a choice.
    runner.menu = [] (const juce::PopupMenu&) { return 1; };
    runner.folder = [] (const juce::String&) { return juce::File(); };
    MEditorDialogs::setRunner (runner);
    BoxAnswerer boxes (1);

    const auto& skin = p.getDataFiles()->skin;
    for (const auto& area : { skin.wavebank[0], skin.previousPreset, skin.nextPreset, skin.envelopeSelector,
                              skin.zoneSelector, skin.logo, skin.presetName })
    {
        editor.mouseDown (clickAt (editor, area.getCentre()));
        editor.mouseUp (clickAt (editor, area.getCentre()));
    }
    // Had the presses counted, the one on the next program would have moved from 0 to 1.
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (boxes.titles.size(), 7) << "each mouse-up offers to locate the folder";
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    p.getDataFiles()->folder.setErrorMessage ({});
}

TEST_F (PanelFixture, AJobDuringAFrameDeletesTheOldStripsOnlyAfterThatFrame)
{
    // A strip's menu or box runs a modal loop inside the frame; a job that comes through it must not delete
    // the strip under its own mouse-down.
    addLayer (0, false);
    rebuild();
    ASSERT_EQ (strips (0, "Static Layer").size(), 1);
    // A SafePointer turns null when its component is deleted, which lets the test tell a strip
    // that is only hidden from one that is gone.
    juce::Component::SafePointer<juce::Component> old (strips (0, "Static Layer")[0]);

    // Set by hand to put the rebuild inside a frame, as when a job arrives while a strip's menu is
    // open.
    editor->inFrame = true;
    rebuild();
    editor->inFrame = false;
    // The old strip must be replaced and out of sight already, but still exist, as its mouse
    // handler may be further up the call stack.
    EXPECT_NE (old.getComponent(), nullptr);
    ASSERT_EQ (strips (0, "Static Layer").size(), 1);
    EXPECT_NE (strips (0, "Static Layer")[0], old.getComponent());
    EXPECT_FALSE (old->isShowing());

    // The next tick is the first moment at which no handler of the old strip can still be running,
    // so it is deleted there.
    editor->timerCallback();
    EXPECT_EQ (old.getComponent(), nullptr);

    // Outside a frame the old strips go at once.
    juce::Component::SafePointer<juce::Component> current (strips (0, "Static Layer")[0]);
    rebuild();
    EXPECT_EQ (current.getComponent(), nullptr);
}

TEST_F (EditorMain, SkinEditingWritesTheKnobLayoutIntoTheSkinFile)
{
    auto& p = create();
    // Switched on before the editor is made and left on until it is destroyed; the layout must be
    // in the file by the end of the block below.
    model().getEditorState().editSkinEnabled = true;
    const auto file = p.getDataFiles()->getSkinFolder().getChildFile ("Skin Settings.xml");
    juce::String key, text;
    {
        MirvoTqAudioProcessorEditor editor (p);
        auto* knob = editor.zoneKnobs[0][0];
        ASSERT_NE (knob, nullptr);
        // Moves the knob off its stored place, so that its text differs from what the file held
        // before. Key and text are copied because the knob dies with the editor.
        knob->setTopLeftPosition (knob->getX() + 7, knob->getY() + 5);
        key = knob->skinKey;
        text = knob->getSkinText();
    }
    const auto stored = MSettingsFile::readDocument (file, MFileReader::settingsMaxBytes);
    ASSERT_TRUE (stored.wasOk()) << stored.problem;
    // The entry is looked up by the knob's key. If the file held the key twice, the last entry
    // would decide.
    bool found = false;
    for (auto* value : stored.element->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == key)
            found = value->getStringAttribute ("val") == text;
    EXPECT_TRUE (found) << key << " = " << text;
}

TEST_F (EditorMain, AWavebankNameTurnsRedUnderTheReplayedPointerOnly)
{
    auto& p = create();
    MirvoTqAudioProcessorEditor editor (p);
    // The names are painted by the editor itself, so its children are hidden to keep them from
    // covering the area or adding red of their own.
    for (auto* child : editor.getChildren())
        child->setVisible (false);
    const auto area = p.getDataFiles()->skin.wavebank[1];
    // Counts the clearly red pixels of this one area, so a neighbouring name that turns red
    // doesn't matter.
    auto reddish = [&] {
        const auto image = editor.createComponentSnapshot (area, false);
        return countPixels (image, [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90; });
    };
    // The skin may have red here already, so the checks compare with this count and not with 0.
    const int before = reddish();

    editor.mouseMove (clickAt (editor, area.getCentre()));
    EXPECT_GT (reddish(), before + 10);
    // Moving on to the neighbouring name has to clear the first one, without a mouseExit in
    // between, since the pointer never left the editor.
    editor.mouseMove (clickAt (editor, p.getDataFiles()->skin.wavebank[2].getCentre()));
    EXPECT_EQ (reddish(), before);
    editor.mouseEnter (clickAt (editor, area.getCentre()));
    EXPECT_GT (reddish(), before + 10);
    editor.mouseExit (clickAt (editor, area.getCentre()));
    EXPECT_EQ (reddish(), before);
}

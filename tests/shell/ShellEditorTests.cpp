// The shell's editor in this process, on the processor and the test engine (whose frame is 320 x 200, whose
// input events are logged, and which becomes 400 x 250 after a double-click). No window is needed: the editor
// is painted into an image and given its mouse events directly.
#include "tests/support/ShellTestSetup.h"
#include "platform/MProductRegistry.h"
#include "ShellTestEngine.h"
#include "shell/TandemCoreAudioProcessor.h"
#include "shell/TandemCoreAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
    // The registry value comes back as text, so the tests compare it with "320" and not with a
    // number.
    juce::String lastSide (const char* name)
    {
        return MProductRegistry::getValue (TandemCoreAudioProcessorEditor::registryKey, name);
    }

    // Builds the event as if the button went down at p itself: the down position equals the
    // position and the dragged flag is false. The component is both the event's target and its
    // originator, so p is in that component's own coordinates.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, p, now, clicks, false };
    }

    // Every test must check that editor is not null before it uses the rig: the constructor cannot
    // stop a test, so it leaves the pointer empty when the engine is not ready in time.
    struct EditorRig
    {
        explicit EditorRig (double zoom = 0.0, ShellTestSetup::Options options = { testEngine })
            : setup (options)
        {
            if (! ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, linkTimeOutMs))
                return;
            // The zoom goes into the settings before the editor exists, because the editor takes
            // it from there when it opens. Zero leaves the settings as they are.
            if (zoom > 0.0)
                processor.getSettings()->setValue (TandemCoreAudioProcessorEditor::zoomKey, zoom);
            editor.reset (dynamic_cast<TandemCoreAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        }

        // An editor has to be destroyed before the processor that created it.
        ~EditorRig()   { editor.reset(); }

        // Needs a non-null editor. The image is fetched again at each poll, since a new frame may
        // replace it. Only the size is compared, so true does not mean that all rows have arrived.
        bool waitForFrame (int width, int height)
        {
            return ShellTestSetup::waitFor ([&] {
                const auto& image = editor->getEngineImage();
                return image.getWidth() == width && image.getHeight() == height;
            }, linkTimeOutMs);
        }

        /** The engine's log lines with this prefix, joined, once at least count of them are there. */
        juce::String engineLines (const juce::String& prefix, int count)
        {
            // A time-out is not reported here: the lines logged so far are returned, and the
            // caller's comparison then fails showing them.
            ShellTestSetup::waitFor ([&] { return setup.countLines (prefix) >= count; }, linkTimeOutMs);
            juce::StringArray lines;
            for (auto& l : setup.logLines())
                if (l.startsWith (prefix))
                    lines.add (l);
            return lines.joinIntoString (", ");
        }

        /** Paints the editor as the host would (the paint also fits the editor to the zoomed image). */
        juce::Image paint()
        {
            return editor->createComponentSnapshot (editor->getLocalBounds(), false);
        }

        // The order of these members matters: the setup is made first, so that the processor is
        // constructed in the environment it prepares, and is destroyed last.
        ShellTestSetup setup;
        TandemCoreAudioProcessor processor;
        std::unique_ptr<TandemCoreAudioProcessorEditor> editor;
    };
}

TEST (ShellEditor, FramesArriveAreShownAtTheZoomAndTheSizeIsStored)
{
    EditorRig rig (2.0);
    ASSERT_NE (rig.editor, nullptr);
    ASSERT_TRUE (rig.waitForFrame (320, 200));
    EXPECT_TRUE (rig.setup.logHas ("openEditor"));
    EXPECT_EQ (lastSide (TandemCoreAudioProcessorEditor::lastWidthValue), "320");
    EXPECT_EQ (lastSide (TandemCoreAudioProcessorEditor::lastHeightValue), "200");

    // The engine's pixel (x, y) has blue y and green x; at zoom 2 it covers shell pixels (2x, 2y) and beyond.
    rig.paint();
    ASSERT_EQ (rig.editor->getWidth(), 640);
    ASSERT_EQ (rig.editor->getHeight(), 400);
    // A second paint is needed: the first took its bounds before it resized the editor, so its
    // image may have the old size.
    const auto shown = rig.paint();
    // Engine pixel (100, 60) covers shell pixels (200, 120) to (201, 121) at zoom 2; this reads
    // the last of them, (201, 121).
    const auto p = shown.getPixelAt (2 * 100 + 1, 2 * 60 + 1);
    EXPECT_EQ (p.getBlue(), 60);
    EXPECT_EQ (p.getGreen(), 100);
}

TEST (ShellEditor, MouseEventsReachTheEngineInItsOwnPixels)
{
    EditorRig rig (0.5);
    ASSERT_NE (rig.editor, nullptr);
    ASSERT_TRUE (rig.waitForFrame (320, 200));
    rig.paint();
    ASSERT_EQ (rig.editor->getWidth(), 160);

    using M = juce::ModifierKeys;
    auto& e = *rig.editor;
    // Dividing by the zoom of 0.5 doubles each position: (100, 50) must arrive as (200, 100).
    e.mouseDown (mouseAt (e, { 100.0f, 50.0f }, M (M::leftButtonModifier)));
    e.mouseDrag (mouseAt (e, { 101.0f, 51.0f }, M (M::leftButtonModifier | M::shiftModifier)));
    e.mouseUp (mouseAt (e, { 102.0f, 52.0f }, M (M::ctrlModifier)));
    e.mouseMove (mouseAt (e, { 3.0f, 4.0f }, M (M::rightButtonModifier)));

    // The first number is the kind of event: 0 press, 3 drag, 1 release, 2 move. The position
    // follows, then the buttons and modifiers: the left button alone gives 1, and shift adds 8 to
    // make 9. The lines must also come in the order the events were sent.
    const juce::StringArray expected { "input 0 200 100 1 0", "input 3 202 102 9 0", "input 1 204 104 80 0",
                                       "input 2 6 8 130 0" };
    EXPECT_EQ (rig.engineLines ("input ", expected.size()), expected.joinIntoString (", "));
}

TEST (ShellEditor, KeysReachTheEngineWithTheirWholeCodeAndAreReleased)
{
    EditorRig rig;
    ASSERT_NE (rig.editor, nullptr);
    ASSERT_TRUE (rig.waitForFrame (320, 200));

    // No key is held on this display, so each key-state change releases what was pressed.
    auto& e = *rig.editor;
    using M = juce::ModifierKeys;
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('A', M (M::shiftModifier), 'A'), &e));
    e.keyStateChanged (false);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::leftKey), &e));
    e.keyStateChanged (false);

    // The framework's code for the arrow key differs between platforms, so the expected text is
    // built from the constant.
    const auto left = juce::String::toHexString (juce::KeyPress::leftKey);
    // A line holds the key code in hexadecimal, the flags and the character in decimal: 'A' is 41
    // and 65. A press sets 1 and shift adds 8, hence 9; a release carries neither flags nor
    // character.
    const juce::StringArray expected { "key 41 9 65", "key 41 0 0", "key " + left + " 1 0", "key " + left + " 0 0" };
    EXPECT_EQ (rig.engineLines ("key ", expected.size()), expected.joinIntoString (", "));
}

TEST (ShellEditor, ANewEngineSizeIsStoredAndTheLastFrameIsKeptForTheNextEditor)
{
    EditorRig rig;
    ASSERT_NE (rig.editor, nullptr);
    ASSERT_TRUE (rig.waitForFrame (320, 200));

    auto& e = *rig.editor;
    e.mouseDoubleClick (mouseAt (e, { 10.0f, 10.0f }, {}, 2));
    // The stored size is read only after the new frame is in; until then the registry may still
    // hold 320 x 200.
    ASSERT_TRUE (rig.waitForFrame (400, 250));
    EXPECT_EQ (lastSide (TandemCoreAudioProcessorEditor::lastWidthValue), "400");
    EXPECT_EQ (lastSide (TandemCoreAudioProcessorEditor::lastHeightValue), "250");
    rig.paint();
    EXPECT_EQ (e.getWidth(), 400);
    EXPECT_EQ (e.getHeight(), 250);

    e.setZoom (1.5f);
    // Destroying the editor sets off what the next lines check: the zoom is in the settings, the
    // engine is told to close, and the processor holds the last frame.
    rig.editor.reset();
    EXPECT_DOUBLE_EQ (rig.processor.getSettings()->getDoubleValue (TandemCoreAudioProcessorEditor::zoomKey), 1.5);
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return rig.setup.logHas ("closeEditor"); }, linkTimeOutMs));
    ASSERT_EQ (rig.processor.getKeptImage().getWidth(), 400);
    EXPECT_EQ (rig.processor.getKeptImage().getPixelAt (7, 3).getGreen(), 7);

    // The next editor opens at the stored size and zoom and shows the kept frame dimmed until a frame arrives.
    rig.processor.getSettings()->setValue (TandemCoreAudioProcessorEditor::zoomKey, 1.0);
    // Declared after the rig, so it is destroyed before the rig's processor. The zoom is back at
    // 1, so the stored 400 x 250 is also the size in shell pixels; at 1.5 the width would be 600.
    std::unique_ptr<TandemCoreAudioProcessorEditor> next (
        dynamic_cast<TandemCoreAudioProcessorEditor*> (rig.processor.createEditorIfNeeded()));
    EXPECT_EQ (next->getWidth(), 400);
    EXPECT_EQ (next->getHeight(), 250);
    // Nothing waits between the creation and this snapshot, as a fresh frame would replace the
    // dimmed one.
    const auto dimmed = next->createComponentSnapshot (next->getLocalBounds(), false).getPixelAt (300, 3);
    EXPECT_GT (dimmed.getGreen(), 0);
    // Green is x in one byte, so at x = 300 it wraps to 300 - 256 = 44; the dimmed pixel must lie
    // between 0 and 44.
    EXPECT_LT (dimmed.getGreen(), 300 % 256) << "dimmed";
}

TEST (ShellEditor, ABadFrameFailsTheLinkAndTheEngineIsRestarted)
{
    // Set before the rig, because an engine process takes its environment when it starts. It stays
    // set for the restarted engines too, so the test asks for at least two starts, not exactly
    // two.
    ScopedEnv bad ("MIRVO_TEST_ENGINE_BAD_FRAME", "1");
    EditorRig rig;
    ASSERT_NE (rig.editor, nullptr);
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return rig.setup.countLines ("start ") >= 2; }, linkTimeOutMs));
}

TEST (ShellEditor, AFrameThatStopsHalfWayIsDroppedAndTheNextOneArrivesWhole)
{
    ScopedEnv stall ("MIRVO_TEST_ENGINE_STALL_MS", "2500");
    EditorRig rig;
    ASSERT_NE (rig.editor, nullptr);
    // The size alone can match while rows are still missing, so the wait for the last row below is
    // what shows a whole frame.
    ASSERT_TRUE (rig.waitForFrame (320, 200));

    // The last row (blue 199) arrives, from the same engine, and the stream stays in step.
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return rig.editor->getEngineImage().getPixelAt (5, 199).getBlue() == 199; },
                                          linkTimeOutMs));
    // A single start line means that the stall, unlike a bad frame, did not cost the engine its
    // process.
    EXPECT_EQ (rig.setup.countLines ("start "), 1);
    EXPECT_FALSE (rig.processor.getLink().hasFailed());
    EXPECT_EQ (rig.editor->getEngineImage().getPixelAt (7, 150).getGreen(), 7);
}

TEST (ShellEditor, ABlockedShellShowsItsTextInPlaceOfTheEngine)
{
    ShellTestSetup::Options options { testEngine };
    options.withShared = false;
    // EditorRig makes an editor only once the engine is ready, so the parts are built by hand
    // here, in the same order.
    ShellTestSetup setup (options);
    TandemCoreAudioProcessor processor;
    ASSERT_TRUE (processor.getStatusText().startsWith ("Could not find the Mirvo Engine Data folder."));

    std::unique_ptr<TandemCoreAudioProcessorEditor> editor (
        dynamic_cast<TandemCoreAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    EXPECT_EQ (editor->getWidth(), TandemCoreAudioProcessorEditor::defaultWidth);
    EXPECT_EQ (editor->getHeight(), TandemCoreAudioProcessorEditor::defaultHeight);

    const auto shown = editor->createComponentSnapshot (editor->getLocalBounds(), false);
    const auto background = editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // A point near the bottom right corner, clear of the text, must be plain background. The
    // colour is made opaque because the comparison includes alpha.
    EXPECT_EQ (shown.getPixelAt (790, 390), background.withAlpha (1.0f));
    // Counts near-white pixels in the middle band of 100 rows, which shows that text is there
    // without depending on a font's exact shapes.
    int white = 0;
    for (int x = 0; x < 800; ++x)
        for (int y = 150; y < 250; ++y)
            white += shown.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT (white, 100) << "the text is drawn";
}

TEST (ShellEditor, AStatusTextSaysWhatToDoAndKeepsOffTheEdgesAtTheFirstRunSizes)
{
    struct Case { const char* name; ShellTestSetup::Options options; bool readOnly; const char* mentions; };
    ShellTestSetup::Options noEngine { juce::File() }, noFolder { testEngine };
    noFolder.registerDataPath = false;
    const Case cases[] {
        { "no data folder", noFolder, false, "Click here to locate" },
        { "no engine program", noEngine, false, "scripts/setup.sh" },
        { "read-only data folder", { testEngine }, true, "Mirvo TQ" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShellTestSetup setup (c.options);
        const auto product = setup.data.getChildFile ("Mirvo TQ");
        // The folder test.dat holds a file, so a plain delete of it fails, whatever the user's
        // permissions. It has to be there before the processor is created, since the status text
        // is read straight after.
        if (c.readOnly)   // a folder that cannot be deleted where the write test makes its file
            ASSERT_TRUE (product.getChildFile ("test.dat").getChildFile ("keep").create().wasOk());
        TandemCoreAudioProcessor processor;
        const auto text = processor.getStatusText();
        ASSERT_TRUE (text.isNotEmpty());
        EXPECT_TRUE (text.contains (c.mentions)) << text;
        if (c.readOnly)
            EXPECT_TRUE (text.endsWith ("\n\n" + product.getFullPathName())) << text;

        std::unique_ptr<TandemCoreAudioProcessorEditor> editor (
            dynamic_cast<TandemCoreAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        // The first-run size, and the same at the zoom of a display lower than 800 pixels.
        for (auto size : { juce::Point<int> (800, 400), juce::Point<int> (640, 320) })
        {
            editor->setSize (size.x, size.y);
            const auto shown = editor->createComponentSnapshot (editor->getLocalBounds(), false);
            int inside = 0, nearEdge = 0;
            // The resizer's square at the top left is left out of the count: its bright pixels
            // would otherwise pass for text at the edge.
            const juce::Rectangle<int> zoomHandle (MNewResizer::size, MNewResizer::size);
            // Each bright pixel goes to one of two counters: at a width of 800, columns 0 to 15
            // and 784 to 799 are near the edge, the rest inside. The limit of 0.6 also catches the
            // softer pixels around a letter, and relies on a background darker than that.
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    if (! zoomHandle.contains (x, y) && shown.getPixelAt (x, y).getBrightness() > 0.6f)
                        ++(x < 16 || x >= size.x - 16 ? nearEdge : inside);
            // Without this check an empty picture would pass the edge test.
            EXPECT_GT (inside, 100) << size.toString();
            EXPECT_EQ (nearEdge, 0) << size.toString() << ": a line runs to the edge";
        }
        // Removes the obstacle while the setup still exists; where the path does not exist, this
        // does nothing.
        product.getChildFile ("test.dat").deleteRecursively();
    }
}

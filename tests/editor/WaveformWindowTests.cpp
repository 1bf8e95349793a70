// The waveform selector window on the test display.
#include "editor/MirvoKnobWaveformWindow.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "KnobFixture.h"
#include "PanelFixture.h"
#include "tests/support/WaitFor.h"

#include <thread>
#include "tests/support/ImagePixels.h"

using Window = MirvoKnob::MirvoKnobWaveformWindow;

// Tests the window where a waveform is picked for a knob, mostly by building it directly on the
// fixture's own knob and calling its mouse and paint methods. The window takes its cell layout
// from the skin settings and its place and auto-close choice from the main settings, so a test
// writes those before open(). A choice ends up in the knob's parameter, which is where the tests
// read it. The window holds the knob weakly: the knob may go first, and the window then has
// nothing to act on.
class WaveformWindow : public KnobFixture
{
protected:
    void SetUp() override
    {
        KnobFixture::SetUp();
        index = indexOf ("L.Wave");
        // Layer 2 and step 4 count from zero; the window titles show them as 3 and 5.
        knob = waveformKnob (index, 2, 4);
    }
    void TearDown() override
    {
        // The knob must go while the base fixture it was made from still stands.
        knob.reset();
        KnobFixture::TearDown();
    }

    std::unique_ptr<Window> open()   { return std::make_unique<Window> (model(), knob.get(), 2, ""); }
    juce::PropertiesFile& mainSettings()   { return *files->settings.mainSettings; }

    // Presses and releases at the same point, so the window sees a click and not a drag. The
    // handlers are called directly, without the desktop delivering the events.
    static void clickAt (juce::Component& w, juce::Point<int> at, juce::ModifierKeys mods)
    {
        w.mouseDown (event (w, mods, at.x, at.y, at.x, at.y));
        w.mouseUp (event (w, mods, at.x, at.y, at.x, at.y));
    }

    int index = 0;
    std::unique_ptr<MirvoKnob> knob;
};

TEST_F (WaveformWindow, CellsRunDownSixRowsThenAcrossEightColumns)
{
    // Simple numbers, set before the window is built because it reads them then.
    files->settings.skinSettings->setValue ("Waveform Window Cell Start", "0,0");
    files->settings.skinSettings->setValue ("Waveform Window Cell Total Size", "40,50");
    files->settings.skinSettings->setValue ("Waveform Window Cell Size", "36,46");
    auto w = open();
    EXPECT_EQ (w->cellSize, juce::Point<int> (36, 46));
    // The index runs down a column first: cell 7 is in column 1, row 1, at (40, 50), and cell 47
    // in column 7, row 5, at (280, 250). The cells have the total size of 40 x 50, not the smaller
    // 36 x 46 of `cellSize`, so they adjoin without gaps.
    for (int i = 0; i < Window::numCells; ++i)
        EXPECT_EQ (w->cells[i], juce::Rectangle<int> ((i / 6) * 40, (i % 6) * 50, 40, 50)) << i;

    const auto& background = skin().images[MSkinDescription::waveformWindow];
    EXPECT_EQ (w->getWidth(), background.getWidth());
    EXPECT_EQ (w->getHeight(), background.getHeight());
    EXPECT_TRUE (w->isAlwaysOnTop());
    EXPECT_TRUE (w->isVisible());
    EXPECT_EQ (w->getName(), "Waveform Selector - Layer: 3");
}

TEST_F (WaveformWindow, MissingCellKeysReadAsZero)
{
    for (const auto* key : { "Waveform Window Cell Start", "Waveform Window Cell Total Size", "Waveform Window Cell Size" })
        files->settings.skinSettings->removeValue (key);
    auto w = open();
    for (const auto& cell : w->cells)
        EXPECT_EQ (cell, juce::Rectangle<int>());
    clickAt (*w, { 0, 0 }, juce::ModifierKeys::leftButtonModifier);   // no cell holds a point
}

TEST_F (WaveformWindow, PositionIsStoredOnCloseAndRestored)
{
    // A missing X is enough to have the window centred on both axes.
    mainSettings().removeValue ("Waveform Window X");
    auto w = open();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // One pixel of tolerance, because halving an odd size rounds.
    EXPECT_LE (std::abs (w->getBounds().getCentreX() - display->userArea.getCentreX()), 1);   // centred
    EXPECT_LE (std::abs (w->getBounds().getCentreY() - display->userArea.getCentreY()), 1);
    w->setTopLeftPosition (123, 77);
    // Closing hides the window, lets go of the knob and stores the place, but does not delete the
    // window, so `w` can still be read.
    w->closeButtonPressed();
    EXPECT_FALSE (w->isVisible());
    EXPECT_EQ (w->knob.getComponent(), nullptr);
    EXPECT_EQ (mainSettings().getIntValue ("Waveform Window X"), 123);
    EXPECT_EQ (mainSettings().getIntValue ("Waveform Window Y"), 77);
    w.reset();

    auto again = open();
    EXPECT_EQ (again->getPosition(), juce::Point<int> (123, 77));
    again->setTopLeftPosition (140, 90);
    again.reset();   // still visible: its destructor stores the place
    EXPECT_EQ (mainSettings().getIntValue ("Waveform Window X"), 140);
    EXPECT_EQ (mainSettings().getIntValue ("Waveform Window Y"), 90);
}

TEST_F (WaveformWindow, ClickChoosesAndClosesOnlyWithAutoClose)
{
    for (bool autoClose : { false, true })
    {
        // Must be stored before open(), as the window takes the setting over when it is built.
        mainSettings().setValue ("Waveform Window AutoClose", autoClose);
        auto w = open();
        ASSERT_EQ (w->autoClose, autoClose);
        GestureCounter gestures (*processor, index);
        // Cell 7 is an ordinary one, cell 47 the last, where the value hits its cap.
        for (int i : { 7, 47 })
        {
            // With auto-close the previous click has hidden the window and dropped the knob. Both
            // are restored, or the second click would have no knob to set.
            w->setVisible (true);
            w->knob = knob.get();
            clickAt (*w, w->cells[i].getCentre(), juce::ModifierKeys::leftButtonModifier);
            // For cell 7 the value is 7 / 47 + 0.001, about 0.1499; times 47 that is about 7.05,
            // which truncates to 7. The small addition keeps rounding errors from giving 6. For
            // cell 47 the sum is 1.001 and is capped at 1.
            EXPECT_NEAR (parameter (index).getValue(), juce::jmin (1.0f, (float) i / 47.0f + 0.001f), 1e-6f) << i;
            EXPECT_EQ ((int) (parameter (index).getValue() * 47.0f), i);
            EXPECT_EQ (w->isVisible(), ! autoClose);
            EXPECT_EQ (w->knob.getComponent() == nullptr, autoClose);
        }
        EXPECT_EQ (gestures.changes, 0);   // not sent to the host
    }
}

TEST_F (WaveformWindow, RightClickTogglesAutoClose)
{
    mainSettings().setValue ("Waveform Window AutoClose", false);
    auto w = open();
    const float before = parameter (index).getValue();
    for (bool expected : { true, false })
    {
        menus.clear();
        // Item 1 is the only choice made here, so the two passes switch the setting on and off
        // again.
        answerMenus (1);
        clickAt (*w, w->cells[5].getCentre(), juce::ModifierKeys::rightButtonModifier);
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_EQ (menus[0][0].text, "Auto Close On Selection");
        // The tick shows the state before the choice, the opposite of what the choice leads to.
        EXPECT_EQ (menus[0][0].ticked, ! expected);
        EXPECT_EQ (w->autoClose, expected);
        // The default passed is the wrong answer, so a key that was never stored fails the check.
        EXPECT_EQ (mainSettings().getBoolValue ("Waveform Window AutoClose", ! expected), expected);
    }
    // Answer 0 is a menu dismissed without a choice, which must leave the setting alone.
    answerMenus (0);
    clickAt (*w, w->cells[5].getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (w->autoClose);
    EXPECT_EQ (parameter (index).getValue(), before);   // the right button chooses nothing
}

TEST_F (WaveformWindow, WindowWithoutKnobPaintsNothingAndIgnoresClicks)
{
    auto w = open();
    // The window's pointer to the knob turns null when the knob is deleted.
    knob.reset();
    EXPECT_EQ (w->knob.getComponent(), nullptr);
    const float before = parameter (index).getValue();
    clickAt (*w, w->cells[3].getCentre(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (parameter (index).getValue(), before);

    // The image starts fully transparent, so any painting would leave alpha above 0. Sampling one
    // pixel in seven each way keeps the check quick.
    juce::Image image (juce::Image::ARGB, w->getWidth(), w->getHeight(), true);
    juce::Graphics g (image);
    w->paint (g);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST_F (WaveformWindow, KnobClickOpensOneWindowOfItsEditorAndBalancesItsGesture)
{
    GestureCounter gestures (*processor, index);
    click (*knob);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced()) << "a knob in no editor opens no window, and its click still ends";

    MirvoTqAudioProcessorEditor editor (*processor);
    // Being a child of the editor is what lets the knob's click open a window there.
    editor.addAndMakeVisible (*knob);
    click (*knob);
    auto* first = dynamic_cast<Window*> (editor.waveformWindow.get());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Waveform Selector - Layer: 3 - Step: 5");
    EXPECT_EQ (first->knob.getComponent(), knob.get());
    EXPECT_TRUE (first->isVisible());

    click (*knob);   // replaces the first
    EXPECT_NE (editor.waveformWindow.get(), nullptr);
    EXPECT_EQ (gestures.begins, 3);
    EXPECT_TRUE (gestures.balanced());

    // The third click replaced the window, so the old pointer is stale and has to be fetched
    // again.
    first = dynamic_cast<Window*> (editor.waveformWindow.get());
    // mouseDoubleClick() is public in Component, and the virtual call still reaches the window's
    // own handler.
    static_cast<juce::Component*> (first)->mouseDoubleClick (event (*first, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (first->isVisible());
    editor.removeChildComponent (knob.get());   // the fixture's, not the editor's
}

TEST_F (WaveformWindow, EveryCellAndTheBigPreviewAreDrawnAtFullOpacityWhateverIsSelected)
{
    auto w = open();
    // Without a valid preview the cells would be blank and the comparison below would prove
    // nothing.
    ASSERT_TRUE (model().getWaveformPreview (model().getCurrentZone(), 0, 10).isValid());

    auto paintSelecting = [&] (int cell)
    {
        // The same mapping from cell to value that a click uses.
        parameter (index).setValue (juce::jmin (1.0f, (float) cell / 47.0f + 0.001f));
        juce::Image image (juce::Image::ARGB, w->getWidth(), w->getHeight(), true);
        juce::Graphics g (image);
        w->paint (g);
        return image;
    };
    // A clipped image still refers to the pixels of the whole one; the copy stands on its own.
    auto area = [] (const juce::Image& image, juce::Rectangle<int> r) { return image.getClippedImage (r).createCopy(); };

    // Cell 10 is not selected either time: selected before it (cell 0) or after it (cell 47).
    const auto first = paintSelecting (0), last = paintSelecting (47);
    // Only the drawn part of the cell, `cellSize` from its corner, without the margin up to the
    // next cell.
    const juce::Rectangle<int> cell10 (w->cells[10].getPosition(), w->cells[10].getPosition() + w->cellSize);
    EXPECT_TRUE (samePixels (area (first, cell10), area (last, cell10)));

    // The big preview of the last cell, over the background, at full opacity.
    const auto big = skin().waveformWindowBig;
    juce::Image expected (juce::Image::ARGB, w->getWidth(), w->getHeight(), true);
    {
        juce::Graphics g (expected);
        g.drawImageAt (skin().images[MSkinDescription::waveformWindow], 0, 0);
        // Cell 47 is 3 * 12 + 11, hence the arguments 3 and 11, just as cell 10 above is 0 and 10.
        const auto preview = model().getWaveformPreview (model().getCurrentZone(), 3, 11);
        g.drawImage (preview, big.getX(), big.getY(), big.getWidth(), big.getHeight(), 0, 0, preview.getWidth(),
                     preview.getHeight());
    }
    EXPECT_TRUE (samePixels (area (last, big), area (expected, big)));
}

//==============================================================================
TEST_F (PanelFixture, TheSelectorOfAStripKnobClosesWithThePanels)
{
    addLayer (0, false);
    // The strip for the new layer, and with it the knob, exists only after the panels are built
    // again.
    rebuild();
    MirvoKnob* waveform = nullptr;
    for (auto* c : childrenWithId (*strips (0, "Static Layer")[0], "MirvoKnob"))
        if (auto* k = dynamic_cast<MirvoKnob*> (c); k != nullptr && k->isWaveformKnob)
            waveform = k;
    ASSERT_NE (waveform, nullptr);

    click (*waveform);
    ASSERT_NE (dynamic_cast<Window*> (editor->waveformWindow.get()), nullptr);
    // `waveform` is dangling after this and must not be used. A selector left open would outlast
    // the knob it was opened for.
    rebuild();   // the knob goes with its strip
    EXPECT_EQ (editor->waveformWindow, nullptr);
}

TEST_F (PanelFixture, WavebanksLoadedOnAnotherThreadRepaintTheEditorAndItsSelector)
{
    /** Counts the repaints of the component it caches for. */
    struct RepaintProbe : juce::CachedComponentImage
    {
        // JUCE asks the cached image to invalidate itself whenever its component is repainted, so
        // counting those calls counts repaints. Returning false ends the repaint there.
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                          { ++repaints; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
        void releaseResources() override {}
        std::atomic<int> repaints { 0 };
    };
    auto* shownProbe = new RepaintProbe();
    // JUCE ignores repaint() on a component that is not visible, so both components have to be
    // shown for their probes to count.
    editor->setVisible (true);
    // The component takes ownership of the probe, so the raw pointer is only for reading and is
    // never deleted here.
    editor->setCachedComponentImage (shownProbe);
    // A plain component takes the selector's place: the repaint must reach whatever
    // `waveformWindow` holds.
    editor->waveformWindow = std::make_unique<juce::Component>();
    auto* selectorProbe = new RepaintProbe();
    editor->waveformWindow->setVisible (true);
    editor->waveformWindow->setCachedComponentImage (selectorProbe);
    // Lets messages that are already queued run first, so their repaints are not counted as caused
    // by the wavebanks.
    ASSERT_TRUE (deliverPostedMessages());
    shownProbe->repaints = 0;   // taking a cache repaints
    selectorProbe->repaints = 0;

    // The thread has ended before the wait begins. The repaints may still follow later on the
    // message thread, so they are polled for.
    std::thread ([this] { processor->wavebanksChanged(); }).join();   // as a bank the worker loaded
    EXPECT_TRUE (waitFor ([&] { return shownProbe->repaints.load() > 0 && selectorProbe->repaints.load() > 0; }));
}

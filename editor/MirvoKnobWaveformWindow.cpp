/*
 * Shows the 48 waveforms as a grid of cells and writes the clicked one into the parameter of the
 * knob that opened the window. The skin settings give the grid's geometry, while the window's
 * place and the auto-close choice live in the main settings. Closing only detaches the knob and
 * hides the window; the object lives on until its owner replaces or deletes it. Once detached it
 * has no parameter, so painting and picking do nothing.
 */
#include "MirvoKnobWaveformWindow.h"
#include "MEditorDialogs.h"
#include "MirvoTqAudioProcessorEditor.h"
#include "engine/dsp/LayerRecord.h"
#include "engine/processor/MEditorModel.h"
#include "platform/MWindowFocus.h"

namespace
{
    constexpr const char* keyX = "Waveform Window X";
    constexpr const char* keyY = "Waveform Window Y";
    constexpr const char* keyAutoClose = "Waveform Window AutoClose";

    // "a,b" of the skin settings as a point; missing fields read as 0.
    juce::Point<int> skinPair (const juce::PropertySet* settings, const char* key)
    {
        return settings != nullptr ? MSkinDescription::parseRectangle (settings->getValue (key, "0,0")).getPosition()
                                   : juce::Point<int>();
    }

    // The index runs through the banks in order, twelve to each: 30 is bank 2, place 6. An invalid
    // preview leaves the area as it was.
    void drawPreview (juce::Graphics& g, MEditorModel model, int index, juce::Rectangle<int> area)
    {
        const auto preview = model.getWaveformPreview (model.getCurrentZone(), index / 12, index % 12);
        if (preview.isValid())
            g.drawImage (preview, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                         preview.getWidth(), preview.getHeight());
    }
}

MirvoKnob::MirvoKnobWaveformWindow::MirvoKnobWaveformWindow (MEditorModel owner, MirvoKnob* owningKnob,
                                                            int layer, const juce::String& titleSuffix)
    : juce::DocumentWindow ("Waveform Selector - Layer: " + juce::String (layer + 1) + titleSuffix,
                            juce::Colours::black, juce::DocumentWindow::closeButton, true),
      model (owner), folder (model), knob (owningKnob)
{
    layOut();
}

MirvoKnob::MirvoKnobWaveformWindow::~MirvoKnobWaveformWindow()
{
    // A window closed earlier has stored its position in detachAndHide already, so only one still
    // showing needs it here.
    if (isVisible())
        storePosition();
}

void MirvoKnob::MirvoKnobWaveformWindow::layOut()
{
    const juce::PropertySet* skinSettings = folder.getSkinSettings();
    background = folder.getSkin().images[MSkinDescription::waveformWindow];

    // The pitch is the distance from one cell to the next and the size is the part painted, so the
    // two differ by the gap between pictures.
    cellStart = skinPair (skinSettings, "Waveform Window Cell Start");
    cellPitch = skinPair (skinSettings, "Waveform Window Cell Total Size");
    cellSize = skinPair (skinSettings, "Waveform Window Cell Size");

    // Column by column, six rows each.
    int x = cellStart.x, y = cellStart.y;
    for (auto& cell : cells)
    {
        cell = { x, y, cellPitch.x, cellPitch.y };
        y += cellPitch.y;
        // The limit is measured from 0, not from the start: with start 10 and pitch 50 the rows
        // lie at 10 to 260, and 310 passes 300 and wraps. Six rows fit only while the start is at
        // least 0 and less than one pitch.
        if (y >= rowsPerColumn * cellPitch.y)
        {
            y = cellStart.y;
            x += cellPitch.x;
        }
    }

    auto* settings = getMainSettings();
    autoClose = settings != nullptr && settings->getBoolValue (keyAutoClose, false);

    setUsingNativeTitleBar (true);
    // A missing background image has size 0, so the window is kept at least one pixel wide and
    // high.
    setSize (juce::jmax (1, background.getWidth()), juce::jmax (1, background.getHeight()));
    setAlwaysOnTop (true);
    // -1 stands for "nothing stored", so other negative positions, such as on a monitor to the
    // left, are restored as they are.
    const int storedX = settings != nullptr ? settings->getIntValue (keyX, -1) : -1;
    if (storedX != -1)
        setTopLeftPosition (storedX, settings->getIntValue (keyY, 0));
    else
        setTopLeftPosition (getCentringArea().getCentre() - juce::Point<int> (getWidth() / 2, getHeight() / 2));
    setVisible (true);
    MWindowFocus::takeWhenShown (*this);
}

juce::Rectangle<int> MirvoKnob::MirvoKnobWaveformWindow::getCentringArea() const
{
    // JUCE 7's centreWithSize reads the primary display, which a headless engine may not have: the editor's
    // own bounds stand in then.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    if (auto* editor = knob != nullptr ? knob->getEditor() : nullptr)
        return editor->getScreenBounds();
    return {};
}

// Null once the window is detached, so callers test it before use.
MirvoTQParameter* MirvoKnob::MirvoKnobWaveformWindow::getParameter() const
{
    return knob != nullptr ? knob->parameter : nullptr;
}

juce::PropertiesFile* MirvoKnob::MirvoKnobWaveformWindow::getMainSettings() const
{
    return folder.getMainSettings();
}

void MirvoKnob::MirvoKnobWaveformWindow::storePosition()
{
    if (auto* settings = getMainSettings())
    {
        settings->setValue (keyX, getX());
        settings->setValue (keyY, getY());
    }
}

// Hides instead of deleting, because it is called from the window's own mouse and close handlers.
// The position is stored before hiding, and the destructor then skips a second store.
void MirvoKnob::MirvoKnobWaveformWindow::detachAndHide()
{
    knob = nullptr;
    storePosition();
    setVisible (false);
}

//==============================================================================
void MirvoKnob::MirvoKnobWaveformWindow::paint (juce::Graphics& g)
{
    auto* parameter = getParameter();
    if (parameter == nullptr)
        return;

    g.drawImageAt (background, 0, 0);
    // Truncates like the knob's own index, so the marked cell is the picture the knob shows: 0.5
    // marks cell 23.
    const int selected = juce::jlimit (0, numCells - 1, (int) (parameter->getValue() * (float) (numCells - 1)));
    for (int i = 0; i < numCells; ++i)
    {
        const juce::Rectangle<int> area (cells[i].getX(), cells[i].getY(), cellSize.x, cellSize.y);
        if (i == selected)
        {
            // The colour's alpha would stay on for the images drawn after it.
            juce::Graphics::ScopedSaveState state (g);
            g.setColour (folder.getSkin().waveformWindowSelectedColour);
            g.fillRect (area);
        }
        // Drawn after the fill, so the selection colour lies behind the picture.
        drawPreview (g, model, i, area);
    }
    drawPreview (g, model, selected, folder.getSkin().waveformWindowBig);
}

void MirvoKnob::MirvoKnobWaveformWindow::mouseUp (const juce::MouseEvent& e)
{
    model.markChanged();

    // Handled before the parameter is looked up, since the auto-close choice belongs to the window
    // and needs no knob.
    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Auto Close On Selection", true, autoClose);
        if (MEditorDialogs::showMenu (menu) == 1)
        {
            autoClose = ! autoClose;
            if (auto* settings = getMainSettings())
                settings->setValue (keyAutoClose, autoClose);
        }
        return;
    }

    auto* parameter = getParameter();
    if (parameter == nullptr || ! e.mods.isLeftButtonDown())
        return;

    for (int i = 0; i < numCells; ++i)
    {
        // Cells are stored at full pitch, so a click in the gap beside a picture still picks it.
        if (cells[i].contains (e.getPosition()))
        {
            parameter->setValue (LayerRecord::encodeWaveIndex (i));
            repaint();
            // Done last, because detaching drops the knob through which the parameter was found.
            if (autoClose)
                detachAndHide();
            return;
        }
    }
}

// JUCE delivers the mouse-up of the second click first, so a left double-click on a cell picks it
// and then closes the window, even with auto-close off.
void MirvoKnob::MirvoKnobWaveformWindow::mouseDoubleClick (const juce::MouseEvent&)
{
    model.markChanged();
    closeButtonPressed();
}

void MirvoKnob::MirvoKnobWaveformWindow::closeButtonPressed()
{
    detachAndHide();
}

/*
 * Turns mouse and key input into parameter values between 0 and 1, and paints the parameter's
 * current value as a strip frame, a waveform picture or text. The constructor binds the parameter
 * first, because the key for the skin entry that places the control is built from the parameter's
 * name. A press remembers the starting value and opens a host gesture, drags work from that start,
 * and the release closes the gesture. Changes from elsewhere only raise flags, which a later call
 * on the message thread turns into a repaint. In skin-edit mode the keys move and resize the
 * control, and the middle button drags it.
 */
#include "MirvoKnob.h"
#include "MirvoKnobWaveformWindow.h"
#include "MKnobMenus.h"
#include "MKnobSkinText.h"
#include "MValueLabel.h"
#include "MEditorHost.h"
#include "engine/processor/MEditorModel.h"
#include "MirvoTqAudioProcessorEditor.h"

int MirvoKnob::skinEditLastX = 0;
int MirvoKnob::skinEditLastY = 0;

namespace
{
    constexpr int waveformCount = 48;
    // Truncates instead of rounding: 0.5 gives 23.5 and so index 23, and only the top value 1.0
    // reaches 47. The clamp keeps a value outside 0 to 1 from naming a picture that does not
    // exist.
    int waveformIndex (float value) noexcept
    {
        return juce::jlimit (0, waveformCount - 1, (int) (value * (float) (waveformCount - 1)));
    }

    // The colour of the frames drawn around text knobs while editing a skin; read once per run.
    juce::Colour textRectangleColour (const juce::PropertySet* skinSettings)
    {
        // The first call decides the colour for every knob. If that call comes with null settings,
        // transparent black stays for the rest of the run.
        static const juce::Colour colour = skinSettings != nullptr
            ? MSkinDescription::parseSkinColour (*skinSettings, "Edit Skin Draw Text Rectangles Colour")
            : juce::Colours::transparentBlack;
        return colour;
    }
}

MirvoKnob::MirvoKnob (MEditorModel owner, const juce::Image& image, int zoneIndex, int index,
                      int defaultX, int defaultY, int /*defaultWidth*/, int height, float frames,
                      const juce::String& keyPrefix, bool waveform, int layer, int step)
    : model (owner), folder (model), filmStrip (image), frameCount (frames), frameHeight (height),
      parameterIndex (index), isWaveformKnob (waveform), zone (zoneIndex), layerIndex (layer), stepNumber (step)
{
    setComponentID ("MirvoKnob");

    // The width comes from the image or the skin text (whose default for text is 100 wide).
    auto place = MKnobSkinText::makeDefault (isFilmStrip(), defaultX, defaultY, frameHeight, frameCount);

    if (parameterIndex != -1)
        parameter = model.getParameter (parameterIndex);

    // Without a parameter the knob keeps the builder's place, has no skin key and ignores clicks
    // and keys, so each handler tests for null first.
    if (parameter != nullptr)
    {
        // Paired with detachKnob in the destructor. From here on, value changes can reach
        // parameterValueChanged.
        parameter->attachKnob (this);
        setTooltip (parameter->getTooltip());
        skinKey = keyPrefix + parameter->row.longName;

        // The builder's place, written as skin text, is the fallback value, so a missing entry
        // runs through the same parser as a stored one.
        if (const auto* skinSettings = folder.getSkinSettings())
            place = MKnobSkinText::parse (skinSettings->getValue (skinKey, place.toText (isFilmStrip())),
                                          isFilmStrip());
        frameHeight = place.height;
        // A waveform knob has an image but does not count as a film strip, so it takes the font
        // and colour its caption is drawn with.
        if (isFilmStrip())
            frameCount = place.frameCount;
        else
        {
            font = juce::Font (place.fontName, place.fontHeight, juce::Font::plain);
            textColour = place.colour;
        }
    }

    // An image's own width wins over the width in the skin text, because paintFilmStrip copies the
    // strip pixel for pixel across the knob's width.
    const int width = filmStrip.isValid() ? filmStrip.getWidth() : place.width;
    setBounds (place.x, place.y, width, frameHeight);
    setWantsKeyboardFocus (true);
    addKeyListener (this);
}

MirvoKnob::~MirvoKnob()
{
    if (parameter != nullptr)
    {
        // Detached before anything else is torn down, so no value change arrives while the knob is
        // going away.
        parameter->detachKnob (this);
        // A knob deleted in mid-drag still has a gesture open with the host. This closes it, and
        // does nothing if none is open.
        endGesture();
    }
}

// The reverse of the parsing in the constructor. It reads the live bounds and font, so moves and
// font changes made while editing the skin are included.
juce::String MirvoKnob::getSkinText() const
{
    MKnobSkinText place;
    place.x = getX();
    place.y = getY();
    place.width = getWidth();
    place.height = frameHeight;
    place.frameCount = frameCount;
    place.fontName = font.getTypefaceName();
    place.fontHeight = font.getHeight();
    place.colour = textColour;
    return place.toText (isFilmStrip());
}

int MirvoKnob::getFrameIndex (float value) const noexcept
{
    // Layer-add knobs use two frames only and switch at 0.32, whatever the frame count says: 0.31
    // shows frame 0 and 0.32 shows frame 1.
    if (isLayerAdd())
        return value >= 0.32f ? 1 : 0;
    // With a frame count of 0 the upper limit would be -1, so it is held at 0. With 128 frames, a
    // value of 0.5 gives 63.5 and so frame 63.
    const int last = juce::jmax (0, (int) frameCount - 1);
    return juce::jlimit (0, last, (int) (value * (frameCount - 1.0f)));
}

bool MirvoKnob::isLayerAdd() const
{
    // Recognised by a piece of the parameter's short name. Renaming such a parameter would change
    // how its knob draws, clicks, drags and answers keys.
    return parameter != nullptr && parameter->row.shortName.containsIgnoreCase ("L.Add");
}

bool MirvoKnob::isBooleanParameter() const
{
    return parameter != nullptr && parameter->isBoolean();
}

MirvoTqAudioProcessorEditor* MirvoKnob::getEditor() const
{
    return findParentComponentOfClass<MirvoTqAudioProcessorEditor>();
}

// Null while the knob is in no editor or the editor has no label, so each caller tests the result.
MValueLabel* MirvoKnob::getValueLabel() const
{
    auto* editor = getEditor();
    return editor != nullptr ? editor->valueLabel.get() : nullptr;
}

// Needs a bound parameter; the callers have returned already if there is none. Only the text
// changes here, and showing or hiding the label is left to the mouse handlers.
void MirvoKnob::showValue (float value)
{
    if (auto* label = getValueLabel())
        label->setText (parameter->getText (value, 99));
}

void MirvoKnob::setValueNotifyingHost (float value)
{
    model.setParameterNotifyingHost (parameterIndex, value);
}

void MirvoKnob::beginGesture()
{
    // Mouse-down and every drag event call this. The flag lets only the first one through, so the
    // host sees one begin for each end.
    if (! gestureOpen)
    {
        gestureOpen = true;
        model.beginParameterGesture (parameterIndex);
    }
}

void MirvoKnob::endGesture()
{
    if (gestureOpen)
    {
        gestureOpen = false;
        model.endParameterGesture (parameterIndex);
    }
}

void MirvoKnob::parameterValueChanged()
{
    // Posting a repaint would take the message queue's lock and may allocate: not on the audio thread.
    // The knob's flag goes first, so the timer that sees the processor's flag also sees this one.
    valueChanged.store (true, std::memory_order_relaxed);
    model.getEditorState().knobValuesChanged.store (true, std::memory_order_release);
}

void MirvoKnob::repaintIfValueChanged()
{
    // Reads and clears the flag in one step, so a change that lands just afterwards raises it
    // again and is painted on the next call.
    if (valueChanged.exchange (false, std::memory_order_relaxed))
        repaint();
}

//==============================================================================
void MirvoKnob::paint (juce::Graphics& g)
{
    // The waveform test must come first: a waveform knob has a valid image too and would otherwise
    // be drawn as a film strip.
    if (isWaveformKnob)
        paintWaveform (g);
    else if (filmStrip.isValid())
        paintFilmStrip (g);
    else
        paintText (g);
}

void MirvoKnob::paintFilmStrip (juce::Graphics& g)
{
    // An unbound strip still draws, showing the frame for 0.
    const float value = parameter != nullptr ? parameter->getValue() : 0.0f;
    g.setOpacity (isBooleanParameter() && hovered ? 0.52f : 1.0f);
    // The frames lie one below the other in the image: with a frame height of 40, frame 3 is
    // copied from y = 120.
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, getFrameIndex (value) * frameHeight, getWidth(),
                 frameHeight);
}

void MirvoKnob::paintWaveform (juce::Graphics& g)
{
    if (parameter == nullptr || filmStrip.getWidth() < 1)
        return;

    const float value = parameter->getValue();
    // Split into a bank and a place within it, both from 0: 0.65 gives index 30, so bank 2 and
    // place 6, which the caption shows as "C7".
    const int w = waveformIndex (value);
    // Dims the background and the preview under the pointer. The caption is not dimmed, because
    // setColour replaces this opacity.
    g.setOpacity (hovered ? 0.58f : 1.0f);
    g.drawImageAt (filmStrip, 0, 0);
    const auto preview = model.getWaveformPreview (model.getCurrentZone(), w / 12, w % 12);
    if (preview.isValid())
        g.drawImage (preview, 0, 0, filmStrip.getWidth(), filmStrip.getHeight(), 0, 0, preview.getWidth(),
                     preview.getHeight());

    g.setFont (font);
    g.setColour (textColour);
    g.drawText (getWaveformCaption (value), getLocalBounds(), juce::Justification::centred, true);
}

juce::String MirvoKnob::getWaveformCaption (float value)
{
    // Matches the index used for the picture: for 0.5, 23.5 / 12 gives letter 1, "B", and 23.5 -
    // 12 gives 11, plus 1, so "B12". The clamp keeps the letter within "A" to "D".
    const int letter = juce::jlimit (0, 3, (int) (value * 47.0f / 12.0f));
    const int number = (int) (value * 47.0f - (float) (letter * 12)) + 1;
    return juce::String::charToString ((juce::juce_wchar) ('A' + letter)) + juce::String (number);
}

void MirvoKnob::paintText (juce::Graphics& g)
{
    if (parameter == nullptr)
        return;

    if (model.getEditorState().editSkinEnabled && model.getEditorState().editSkinDrawTextRectangles)
    {
        g.setColour (textRectangleColour (folder.getSkinSettings()));
        g.drawRect (getLocalBounds(), 1);
    }

    const auto text = parameter->getText (parameter->getValue(), 255);
    g.setFont (font);
    g.setColour (juce::Colours::black);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    if (hovered)
    {
        // Laid half transparent over the black text, so the letters are tinted and stay readable.
        g.setColour (juce::Colour (0xffff4500).withAlpha (0.42f));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    }
}

//==============================================================================
void MirvoKnob::mouseDown (const juce::MouseEvent& e)
{
    wasDragged = false;
    if (parameter == nullptr)
        return;

    if (model.getEditorState().editSkinEnabled)
        if (auto* label = getValueLabel())
        {
            label->setText (parameter->row.shortName);
            label->setBounds (getX(), getY() + getHeight() + 4, 120, 20);
            label->setVisible (true);
        }

    // Drags compute from this value instead of the current one, so rounding does not add up over
    // many small moves.
    dragStartValue = parameter->getValue();
    model.setLastTouchedParameter (parameter);

    if (! e.mods.isRightButtonDown())
    {
        if (isLayerAdd())
        {
            setValueNotifyingHost (MKnobMenus::toggledLayerAdd (parameter->getValue()));
        }
        else if (isBooleanParameter())
        {
            // The whole gesture happens on the press, so the mouse-up finds nothing left to end.
            // Any value above 0 counts as on: 0.3 switches to 0.
            beginGesture();
            setValueNotifyingHost (parameter->getValue() > 0.0f ? 0.0f : 1.0f);
            endGesture();
            return;
        }
        else
        {
            beginGesture();
        }
    }

    if (model.getEditorState().editSkinEnabled && e.mods.isMiddleButtonDown())
    {
        // The drag distance is a total since the press, so it is added to this fixed origin and
        // not to the knob's moving position.
        moveOriginX = getX();
        moveOriginY = getY();
    }
    model.markChanged();
}

void MirvoKnob::mouseDrag (const juce::MouseEvent& e)
{
    wasDragged = true;
    if (parameter == nullptr)
        return;

    if (model.getEditorState().editSkinEnabled && e.mods.isMiddleButtonDown())
    {
        setTopLeftPosition (moveOriginX + e.getDistanceFromDragStartX(), moveOriginY + e.getDistanceFromDragStartY());
    }
    else if (! isBooleanParameter() && ! isLayerAdd())
    {
        const bool fine = e.mods.isShiftDown() || e.mods.isRightButtonDown();
        float s = isWaveformKnob ? (fine ? 0.02f : 0.4f) : (fine ? 0.01f : 1.0f);
        if (parameter->row.shortName.containsIgnoreCase ("tune"))
            s = fine ? 2.0f : 0.1f;

        // Upward movement has a negative distance and so raises the value. On a plain knob, 50
        // pixels up add 50 * 1.0 * 0.006 = 0.3, and with Shift 0.003.
        const float value = juce::jlimit (0.0f, 1.0f, dragStartValue - (float) e.getDistanceFromDragStartY() * s * 0.006f);
        // A right-button drag changes the value too, but its mouse-down began no gesture.
        beginGesture();
        setValueNotifyingHost (value);
        showValue (value);
        model.markChanged();
    }
    repaint();
}

void MirvoKnob::mouseUp (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;

    // JUCE gives mouse-up the button state from just before the release, so the buttons can still
    // be told apart here. Only a click without a drag opens a window or menu.
    if (! wasDragged && e.mods.isLeftButtonDown())
    {
        if (isWaveformKnob)
        {
            if (auto* label = getValueLabel())
                label->setVisible (false);
            openWaveformWindow();
            // This branch returns before the common ending below, so it has to close the gesture
            // itself.
            endGesture();
            return;
        }
        else if (parameter->row.choices.size() > 2)
        {
            if (auto* label = getValueLabel())
                label->setVisible (false);
            const int chosen = MKnobMenus::runChoices (*parameter);
            // A result of 0 or less leaves the value alone, and a maximum of 0 would divide by
            // zero. With a maximum of 4, choice 3 is sent as 0.75.
            if (chosen > 0 && parameter->row.maximum != 0.0f)
                setValueNotifyingHost ((float) chosen / parameter->row.maximum);
        }
    }
    else if (! wasDragged && e.mods.isRightButtonDown())
    {
        if (auto* label = getValueLabel())
            label->setVisible (false);
        MKnobMenus::runRemote (model, *parameter, parameterIndex, isLayerAdd());
    }

    // Every mouse-up ends what its mouse-down began: a click without a drag or a dismissed menu too.
    endGesture();
    model.markChanged();
}

void MirvoKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (parameter == nullptr || isBooleanParameter() || isLayerAdd())
        return;
    // The middle of the normalised range, not a default stored with the parameter.
    setValueNotifyingHost (0.5f);
    model.markChanged();
}

void MirvoKnob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    if (parameter != nullptr && isFilmStrip() && frameCount > 2.0f && ! parameter->row.shortName.containsIgnoreCase ("step"))
    {
        if (auto* label = getValueLabel())
        {
            const auto& skin = folder.getSkin();
            label->setVisible (false);
            label->setSize (skin.valueDisplayWidth, skin.valueDisplayHeight);
            const auto at = getPositionInEditor();
            // Centres the label under the knob: a knob 40 wide at x = 100 with a label 60 wide
            // gives 100 + 20 - 30 = 90.
            label->setTopLeftPosition (at.x + getWidth() / 2 - skin.valueDisplayWidth / 2, at.y + getHeight());
            label->frameThickness = skin.valueRectangleThickness;
            label->backgroundColour = skin.valueDisplayBackground;
            label->frameColour = skin.valueDisplayRectangle;
            label->textColour = skin.displayValueFont.colour;
            label->font = skin.displayValueFont.font;
            label->setText (parameter->getText (parameter->getValue(), 99));
            label->setVisible (true);
            // Raised without taking the keyboard focus, so the arrow keys still go to the control
            // that has it.
            label->toFront (false);
        }

        // The framework's tooltip window follows the real mouse, which the engine has not: the editor's
        // host shows the tip instead.
        if (auto* host = MEditorHost::getCurrent())
            if (getTooltip().isNotEmpty())
                host->setTooltipText (getTooltip());
    }
    repaint();
}

void MirvoKnob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    if (auto* label = getValueLabel())
        label->setVisible (false);
    repaint();
}

// Adds up only the ancestors recognised by component ID. A new container whose ID matches none of
// these adds no offset, and the label would appear displaced by that container's position.
juce::Point<int> MirvoKnob::getPositionInEditor() const
{
    auto at = getPosition();
    auto* ancestor = getParentComponent();
    for (int depth = 0; ancestor != nullptr && depth < 100; ++depth, ancestor = ancestor->getParentComponent())
    {
        const auto id = ancestor->getComponentID();
        const bool isViewport = id.containsIgnoreCase ("Viewport Master") || id.containsIgnoreCase ("Viewport Effects");
        if (isViewport || id.containsIgnoreCase (" layer") || id.containsIgnoreCase ("MirvoSteps"))
            at += ancestor->getPosition();
        // Scrolled content appears higher by the scroll amount: a knob at y = 300 in a viewport at
        // y = 50, scrolled by 120, ends at 230.
        if (isViewport)
            if (auto* viewport = dynamic_cast<juce::Viewport*> (ancestor))
                at.y -= viewport->getViewPositionY();
    }
    return at;
}

//==============================================================================
bool MirvoKnob::keyPressed (const juce::KeyPress& key)
{
    // The framework's keyPressed does not ask the key listeners, and the engine's replayed keys come here.
    return keyPressed (key, this);
}

bool MirvoKnob::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (parameter == nullptr)
        return false;
    model.markChanged();

    // While a skin is edited, keys act on the knob's layout and never reach its value.
    if (model.getEditorState().editSkinEnabled)
        return skinEditKey (key);

    if (isLayerAdd())
        return true;

    float step = key.getModifiers().isShiftDown() ? 0.001f : 0.01f;
    const float range = std::abs (parameter->row.maximum - parameter->row.minimum);
    // Whole-number parameters move one unit per press, with or without Shift: a range of 24 gives
    // a step of 1/24, about 0.042.
    if (parameter->row.interval == 1.0f && range > 0.0f)
        step = 1.0f / range;

    float value = parameter->getValue();
    if (key.isKeyCode (juce::KeyPress::upKey))
        value += step;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        value -= step;
    value = juce::jlimit (0.0f, 1.0f, value);
    setValueNotifyingHost (value);
    showValue (value);
    return true;
}

bool MirvoKnob::skinEditKey (const juce::KeyPress& key)
{
    const bool shift = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();

    // Tested before the plain arrow keys, so Ctrl with up or down changes the font height and does
    // not move the knob.
    if (key.getModifiers().isCtrlDown())
    {
        if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
            return false;
        font.setHeight (font.getHeight() + (code == juce::KeyPress::upKey ? 0.5f : -0.5f));
        repaint();
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        model.getEditorState().editSkinDrawTextRectangles = ! model.getEditorState().editSkinDrawTextRectangles;
        if (auto* skinSettings = folder.getSkinSettings())
            skinSettings->setValue ("Edit Skin Draw Text Rectangles",
                                    model.getEditorState().editSkinDrawTextRectangles);
        repaint();
        // The setting is shared, so the parent is repainted to let the other text knobs in it show
        // or drop their frames as well.
        if (auto* parent = getParentComponent())
            parent->repaint();
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        // Lines this knob up with the one last nudged by the arrow keys: Shift takes over its x,
        // plain Space its y.
        if (shift)
            setTopLeftPosition (skinEditLastX, getY());
        else
            setTopLeftPosition (getX(), skinEditLastY);
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const int d = code == juce::KeyPress::leftKey ? -1 : 1;
        if (shift)
            setSize (juce::jmax (0, getWidth() + d), getHeight());
        else
            setTopLeftPosition (getX() + d, getY());
        skinEditLastX = getX();
    }
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const int d = code == juce::KeyPress::upKey ? -1 : 1;
        // Up has d = -1, so subtracting it makes the knob taller: 40 becomes 41. The top edge
        // stays where it is.
        if (shift)
            setSize (getWidth(), juce::jmax (0, getHeight() - d));
        else
            setTopLeftPosition (getX(), getY() + d);
        // The height is the frame height the skin text stores.
        frameHeight = getHeight();
        skinEditLastY = getY();
    }
    else
    {
        return false;
    }
    return true;
}

//==============================================================================
void MirvoKnob::openWaveformWindow()
{
    // The editor holds the one selector; the window before goes first, keeping its place for this one.
    auto* editor = getEditor();
    if (editor == nullptr)
        return;
    // Steps count from 0 inside and from 1 in the title: step 4 reads " - Step: 5". A negative
    // number means no step and adds nothing.
    const juce::String suffix = stepNumber >= 0 ? " - Step: " + juce::String (stepNumber + 1) : juce::String();
    editor->waveformWindow.reset();
    editor->waveformWindow = std::make_unique<MirvoKnobWaveformWindow> (model, this, layerIndex, suffix);
}

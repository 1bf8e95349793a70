#pragma once

#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTQParameter.h"
#include "MEditorDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

class MValueLabel;
class MirvoTqAudioProcessorEditor;

/** Every control of the editor: bound to one synthesizer parameter, drawn as a frame of a skin film strip,
    as a waveform picture with its bank and number, or as text; placed by the skin settings under skinKey,
    so a skin can move every control. Takes drags, arrow keys, double-clicks and a right-click menu for
    MIDI remote learning; a waveform knob opens the waveform selector window. The value label and the
    selector are its editor's, the editor it is placed in. */
class MirvoKnob : public juce::Component,
                  public juce::SettableTooltipClient,
                  public juce::KeyListener,
                  public MirvoTQParameter::Knob
{
public:
    class MirvoKnobWaveformWindow;

    /** image may be invalid (a text knob); parameterIndex -1 binds nothing. The default x, y, width and the
        frame height and count are the builder's, used when the skin has no entry under keyPrefix + the
        parameter's long name. */
    MirvoKnob (MEditorModel model, const juce::Image& image, int zone, int parameterIndex,
               int defaultX, int defaultY, int defaultWidth, int frameHeight, float frameCount,
               const juce::String& keyPrefix, bool isWaveformKnob, int layerIndex, int stepNumber);
    /** Unbinds the parameter, so no value change reaches a deleted knob. */
    ~MirvoKnob() override;

    /** The skin text this knob would store for its present place and look (skin editing saves it). */
    juce::String getSkinText() const;

    /** The frame of the film strip shown at a value. */
    int getFrameIndex (float value) const noexcept;

    /** A waveform knob's caption: the bank letter "A" to "D" and the number 1 to 12 in it (1.0 reads "D12"). */
    static juce::String getWaveformCaption (float value);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** From any thread, the audio thread included: only flags the knob and the processor, so the editor's
        timer repaints it on the message thread. */
    void parameterValueChanged() override;

    /** On the message thread: repaints the knob if its value changed since the last call. */
    void repaintIfValueChanged();
    /** Whether a value change waits for repaintIfValueChanged. */
    bool hasPendingRepaint() const noexcept   { return valueChanged.load (std::memory_order_relaxed); }

    //==============================================================================
    MEditorModel model;
    MEditorDataFolder folder;
    juce::Image filmStrip;
    MirvoTQParameter* parameter = nullptr;
    float frameCount = 0.0f;
    int frameHeight = 0;
    int parameterIndex = -1;
    float dragStartValue = 0.0f;
    int moveOriginX = 0, moveOriginY = 0;
    bool wasDragged = false;
    bool isWaveformKnob = false;
    juce::Font font;
    juce::Colour textColour;
    juce::String skinKey;
    int zone = 0;
    int layerIndex = 0;
    int stepNumber = -1;

    /** Skin editing: the last x and y a knob was moved to, which Space copies to another knob. */
    static int skinEditLastX, skinEditLastY;

    /** Whether the pointer is over the knob, from the knob's own enter and exit events (the engine's
        replayed input does not move the framework's mouse, so isMouseOver() cannot be trusted). */
    bool hovered = false;

private:
    bool isLayerAdd() const;
    bool isBooleanParameter() const;
    bool isFilmStrip() const noexcept   { return filmStrip.isValid() && ! isWaveformKnob; }
    /** The editor the knob is placed in, or null while it is in none. */
    MirvoTqAudioProcessorEditor* getEditor() const;
    MValueLabel* getValueLabel() const;
    void showValue (float value);
    void setValueNotifyingHost (float value);
    void beginGesture();
    void endGesture();
    void openWaveformWindow();
    bool skinEditKey (const juce::KeyPress&);
    juce::Point<int> getPositionInEditor() const;

    void paintFilmStrip (juce::Graphics&);
    void paintWaveform (juce::Graphics&);
    void paintText (juce::Graphics&);

    bool gestureOpen = false;
    std::atomic<bool> valueChanged { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MirvoKnob)
    JUCE_DECLARE_NON_COPYABLE (MirvoKnob)
};

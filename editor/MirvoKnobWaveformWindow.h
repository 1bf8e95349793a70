#pragma once

#include "MirvoKnob.h"

/** The waveform selector a waveform knob opens: the skin's "WaveformWindow" picture with the current zone's
    48 waveforms in cells, the chosen one highlighted and shown large. A click picks a waveform for the knob's
    parameter; the window remembers its place and whether it closes on a choice in the main settings. */
class MirvoKnob::MirvoKnobWaveformWindow : public juce::DocumentWindow
{
public:
    static constexpr int numCells = 48;
    static constexpr int rowsPerColumn = 6;

    MirvoKnobWaveformWindow (MEditorModel model, MirvoKnob* knob, int layerIndex,
                             const juce::String& titleSuffix);
    /** Stores the position while the window is visible. */
    ~MirvoKnobWaveformWindow() override;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void closeButtonPressed() override;

    MEditorModel model;
    MEditorDataFolder folder;
    juce::Image background;
    juce::Component::SafePointer<MirvoKnob> knob;
    juce::Point<int> cellStart;
    juce::Point<int> cellSize;
    juce::Point<int> cellPitch;
    juce::Rectangle<int> cells[numCells];
    bool autoClose = false;

private:
    void layOut();
    /** Forgets the knob, stores the position and hides. */
    void detachAndHide();
    void storePosition();
    juce::Rectangle<int> getCentringArea() const;
    MirvoTQParameter* getParameter() const;
    juce::PropertiesFile* getMainSettings() const;

    JUCE_DECLARE_NON_COPYABLE (MirvoKnobWaveformWindow)
};

#pragma once

#include "engine/processor/MEditorModel.h"
#include "engine/model/MParameterLayout.h"
#include "MEditorDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MirvoTqAudioProcessorEditor;

/** One strip of a zone's list: a static or sequenced layer, one step row of a sequenced layer, or an effect
    slot. Draws its skin background, highlights its remove and action areas under the mouse and turns clicks
    on them into structural jobs. Owns every child (its knobs, step rows and inner viewport). */
class MLayerComponent : public juce::Component
{
public:
    enum Kind { staticLayer = 0, sequencedLayer = 1, stepRow = 2, effect = 3 };

    MLayerComponent (MEditorModel model, const juce::Image& background, int layerIndex, int kind,
                     int stepIndex, int zone, juce::Rectangle<int> removeArea, juce::Rectangle<int> actionArea,
                     const juce::String& effectName = {});
    ~MLayerComponent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr int maxSteps = MParameterLayout::stepsPerLayer;

    MEditorModel model;
    MEditorDataFolder folder;
    juce::Image background;
    int layerIndex;
    int kind;
    int stepIndex;
    int zone;
    juce::Rectangle<int> removeArea, actionArea;
    juce::String effectName;

private:
    /** The clicks; true when a job was queued (this strip may be gone by then). The editor, when the strip is
        in one, asks for confirmation. */
    static bool remove (MEditorModel, MirvoTqAudioProcessorEditor* editor, int kind, int layerIndex);
    static bool effectMenu (MEditorModel, int zone, int slot, juce::Component& strip);
    static bool addStep (MEditorModel, MirvoTqAudioProcessorEditor* editor, int zone, int layerIndex);
    static bool removeStep (MEditorModel, MirvoTqAudioProcessorEditor* editor, int zone, int layerIndex, int stepIndex);

    /** The mouse position from the replayed events (the real pointer is elsewhere). */
    juce::Point<int> mousePosition { -1, -1 };
    bool mouseInside = false;

    JUCE_DECLARE_NON_COPYABLE (MLayerComponent)
};

#pragma once

#include "engine/processor/MEditorModel.h"
#include "engine/model/MParameterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MirvoTqAudioProcessorEditor;

/** A bar that heads a section of a zone's strip list: the bar itself adds an entry to the section (kinds 1
    static layer, 2 sequenced layer, 3 effect), the small button on it shows or hides the section (kinds 4,
    5, 6 for the same sections). Acts on mouse-up; the button's own click handling is not used. */
class MImageButton : public juce::ImageButton
{
public:
    enum Kind { addStatic = 1, addSequenced, addEffect, switchStatic, switchSequenced, switchEffects };

    // What the parameter list has room for in a zone.
    static constexpr int maxLayers = MParameterLayout::layerSlots;
    static constexpr int maxEffects = MParameterLayout::effectSlots;

    MImageButton (MEditorModel model, int kind, int zone);

    void mouseUp (const juce::MouseEvent&) override;

    /** Effect menu ids: a plug-in is its position in the data folder's effect list + 1, a built-in effect
        this base + its index. */
    static constexpr int builtInIdBase = 99999;

    int kind;
    MEditorModel model;
    int zone;

private:
    /** True when a job was queued (this button may be gone by then). The editor, when the button is in one,
        asks for confirmation. */
    static bool toggleSection (MEditorModel model, int zone, int section);
    static bool addToSection (MEditorModel model, MirvoTqAudioProcessorEditor* editor, int zone, int kind);
    static bool chooseEffect (MEditorModel model);

    JUCE_DECLARE_NON_COPYABLE (MImageButton)
};

/*
 * Draws one strip of a zone's list (a static or sequenced layer, a step row or an effect) and
 * turns mouse presses on its two hot areas into changes of the program. mouseDown picks the
 * command from the area and the strip's kind; the commands check the limits, ask the user and then
 * queue a processing job. They get the model and editor as arguments and return whether a job was
 * queued, because after that the strip may no longer exist. Choosing an effect's own program is
 * the exception: it is applied at once, without a job.
 */
#include "MLayerComponent.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/ProcessingJob.h"
#include "engine/model/ProgramRecord.h"
#include "MEditorDialogs.h"
#include "MirvoTqAudioProcessorEditor.h"

namespace
{
    // Negative, to stay clear of the effect's programs, which use ids from 1 up, and of 0, which a
    // dismissed menu returns.
    enum EffectMenuId { moveForward = -1, moveBackwards = -2, moveToStart = -4 };

    const juce::Colour areaHighlight = juce::Colours::red.withAlpha (0.18f);

    bool userConfirms (MirvoTqAudioProcessorEditor* editor, const juce::String& title)
    {
        // Without an editor around the strip there is no one to ask, and the command goes ahead as
        // if confirmed.
        return editor == nullptr || editor->askConfirmation (title);
    }

    LayerRecord* layerOf (MEditorModel model, int zone, int layer)
    {
        auto* program = model.getCurrentProgramRecord();
        return program != nullptr ? program->layers[zone][layer] : nullptr;
    }
}

MLayerComponent::MLayerComponent (MEditorModel owner, const juce::Image& backgroundImage, int layer, int stripKind,
                                  int step, int stripZone, juce::Rectangle<int> remove, juce::Rectangle<int> action,
                                  const juce::String& name)
    : model (owner), folder (model), background (backgroundImage), layerIndex (layer), kind (stripKind),
      stepIndex (step), zone (stripZone), removeArea (remove), actionArea (action), effectName (name)
{
    // The strip is as large as its picture, so the remove and action areas are in the picture's
    // pixels.
    setSize (background.getWidth(), background.getHeight());
}

MLayerComponent::~MLayerComponent()
{
    // Deletes the child components as well, so whatever is added to a strip must be allocated with
    // new and owned by nothing else.
    deleteAllChildren();
}

void MLayerComponent::mouseMove (const juce::MouseEvent& e)
{
    mousePosition = e.getPosition();
    // Repaints on each move, since paint works out the highlighted area from the stored position.
    repaint();
}

void MLayerComponent::mouseEnter (const juce::MouseEvent& e)
{
    mouseInside = true;
    // The position is stored on entry too, so the first highlight does not use the place where the
    // mouse last left.
    mouseMove (e);
}

void MLayerComponent::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    repaint();
}

void MLayerComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    const auto& skin = folder.getSkin();

    // -1 marks a strip without a step number; index 0 is shown as 1.
    if (stepIndex != -1)
    {
        g.setFont (skin.stepFont.font);
        g.setColour (skin.stepFont.colour);
        g.drawText (juce::String (stepIndex + 1), skin.stepPosition, juce::Justification::centred, true);
    }

    if (mouseInside)
    {
        g.setColour (areaHighlight);
        // Tested in the same order as in mouseDown, so where the areas overlap the lit one is the
        // one a press acts on.
        if (removeArea.contains (mousePosition))
            g.fillRect (removeArea);
        else if (actionArea.contains (mousePosition))
            g.fillRect (actionArea);
    }

    if (kind == effect)
    {
        const auto& place = skin.effectNamePosition;
        // Turns the text a quarter clockwise about the top left corner of its place, so it reads
        // downwards. A 100 x 20 place at (30, 10) covers x 10 to 30 and y 10 to 110. The transform
        // applies to everything drawn after it, so unrotated drawing has to come before this
        // block.
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                         (float) place.getX(), (float) place.getY()));
        g.setFont (skin.effectNameFont.font);
        g.setColour (skin.effectNameFont.colour);
        g.drawText (effectName, place, juce::Justification::centredTop, true);
    }
}

void MLayerComponent::mouseDown (const juce::MouseEvent& e)
{
    // A queued job may rebuild the panels before it returns (no audio running yet), deleting this strip:
    // nothing of it is used afterwards, its model neither (a copy is). The editor that asks for confirmation
    // is found before any box opens.
    auto m = model;
    auto* editor = findParentComponentOfClass<MirvoTqAudioProcessorEditor>();
    const auto position = e.getPosition();
    bool queued = false;

    if (removeArea.contains (position))
        queued = remove (m, editor, kind, layerIndex);
    else if (actionArea.contains (position))
    {
        switch (kind)
        {
            // The strip itself is passed along just for a repaint after a program change, a path
            // on which no job is queued.
            case effect:          queued = effectMenu (m, zone, layerIndex, *this); break;
            case sequencedLayer:  queued = addStep (m, editor, zone, layerIndex); break;
            case stepRow:         queued = removeStep (m, editor, zone, layerIndex, stepIndex); break;
            default: break;
        }
    }

    // Also reached when the press hit neither area, the user declined or a limit stopped the
    // command.
    if (! queued)
        m.markChanged();
}

bool MLayerComponent::remove (MEditorModel model, MirvoTqAudioProcessorEditor* editor, int stripKind, int layer)
{
    switch (stripKind)
    {
        case staticLayer:
        case sequencedLayer:
            if (! userConfirms (editor, stripKind == staticLayer ? "Remove Static Layer" : "Remove Sequenced Layer"))
                return false;
            // The job gets the index but no zone, so the strip's index has to be meant for the
            // zone the job works on.
            model.queueProcessingJob (ProcessingJob::removeLayer, layer);
            return true;

        case effect:
            if (! userConfirms (editor, "Remove Effects"))
                return false;
            model.queueProcessingJob (ProcessingJob::removeEffect, layer);
            return true;

        default:
            return false;
    }
}

bool MLayerComponent::effectMenu (MEditorModel model, int zone, int slotIndex, juce::Component& strip)
{
    auto* program = model.getCurrentProgramRecord();
    auto* slot = program != nullptr ? program->effects[zone][slotIndex] : nullptr;
    // An empty slot has neither programs to list nor a menu for moving it.
    if (slot == nullptr || ! slot->isLoaded())
        return false;

    const int count = program->effects[zone].size();
    juce::PopupMenu menu;
    // With three slots, the first offers only Forward, the middle one all three moves, and the
    // last Start and Backwards.
    if (count > 1)
    {
        if (slotIndex > 0)
            menu.addItem (moveToStart, "Move To Start");
        if (slotIndex < count - 1)
            menu.addItem (moveForward, "Move Forward");
        if (slotIndex > 0)
            menu.addItem (moveBackwards, "Move Backwards");
    }
    const int programs = slot->getNumPrograms();
    if (programs > 1)
    {
        menu.addSeparator();
        const int current = slot->getCurrentProgram();
        for (int i = 0; i < programs; ++i)
            menu.addItem (i + 1, slot->getProgramName (i), true, i == current);
    }

    if (menu.getNumItems() == 0)
        return false;   // one slot with one program: nothing to offer

    const int result = MEditorDialogs::showMenu (menu);
    switch (result)
    {
        // The last argument is the direction, 1 forward or -1 backwards; 99 is the value passed
        // for a move to the start.
        case moveForward:    model.queueProcessingJob (ProcessingJob::moveEffect, slotIndex, 1); return true;
        case moveBackwards:  model.queueProcessingJob (ProcessingJob::moveEffect, slotIndex, -1); return true;
        case moveToStart:    model.queueProcessingJob (ProcessingJob::moveEffect, slotIndex, 99); return true;
        default: break;
    }
    if (result > 0 && result <= programs)
    {
        // Ids are one above the program index, so id 3 selects program 2. Returning false
        // afterwards makes mouseDown mark the model as changed, which no queued job would do here.
        slot->setCurrentProgram (result - 1);
        slot->dirty = true;
        strip.repaint();
    }
    return false;
}

bool MLayerComponent::addStep (MEditorModel model, MirvoTqAudioProcessorEditor* editor, int zone, int layer)
{
    auto* record = layerOf (model, zone, layer);
    if (record == nullptr)
        return false;
    // Tested before the question, so the user is not asked to confirm a step that would be
    // refused. The 128 in the message is written out and has to follow maxSteps.
    if (record->stepCount >= maxSteps)
    {
        MEditorDialogs::showMessage ("Warning", "Maximum number of steps reached (128).");
        return false;
    }
    if (! userConfirms (editor, "Add New Step"))
        return false;
    model.queueProcessingJob (ProcessingJob::addStep, layer);
    return true;
}

bool MLayerComponent::removeStep (MEditorModel model, MirvoTqAudioProcessorEditor* editor, int zone, int layer,
                                  int step)
{
    auto* record = layerOf (model, zone, layer);
    if (record == nullptr)
        return false;
    // A sequenced layer keeps at least one step: with two, one can go; with one, the command stops
    // here before asking.
    if (record->stepCount <= 1)
    {
        MEditorDialogs::showMessage ("Warning", "Must have at least one step.");
        return false;
    }
    if (! userConfirms (editor, "Remove Step"))
        return false;
    // Takes both indices, the layer in its zone and the step in that layer, whereas addStep names
    // the layer alone.
    model.queueProcessingJob (ProcessingJob::removeStep, layer, step);
    return true;
}

/*
 * Turns the current program's layers and effect slots into component trees placed by the skin.
 * Each strip starts as an MLayerComponent with a skin background, gets its knobs from the
 * MPanelKnobs tables and is returned to the caller, who owns it. Parameter numbers come from the
 * model's first parameter for the layer or slot plus the row's offset. Sizes that depend on the
 * number of steps or parameters are set once the children have been placed.
 */
#include "MStripBuilder.h"
#include "MFXViewPort.h"
#include "MPanelKnobs.h"
#include "MirvoKnob.h"
#include "engine/processor/MEditorModel.h"
#include "engine/model/ProgramRecord.h"

namespace
{
    using Skin = MSkinDescription;
    using Rows = std::vector<MPanelKnobs::Row>;

    constexpr int removeAreaImage = 5;
    const juce::Rectangle<int> effectListBounds { 70, 7, 326, 92 };

    void addKnobs (MEditorModel model, juce::Component& parent, const Rows& rows, int zone, int firstParameter,
                   const juce::String& prefix, int layer, int step = -1)
    {
        // release() gives up the knob because addAndMakeVisible takes no ownership; the parents
        // passed in are MLayerComponents, which own their children.
        for (const auto& row : rows)
            parent.addAndMakeVisible (MPanelKnobs::createKnob (model, row, zone, firstParameter + row.offset,
                                                               MPanelKnobs::stripDefaultPosition, prefix, layer, step)
                                          .release());
    }

    void nameStrip (juce::Component& c, const juce::String& name)
    {
        c.setName (name);
        c.setComponentID (name);
    }
}

MStripBuilder::MStripBuilder (MEditorModel owner, int z)
    : model (owner), folder (model), skin (folder.getSkin()), zone (z)
{
}

juce::Rectangle<int> MStripBuilder::removeAreaAt (const char* pointKey) const
{
    const auto& image = skin.images[Skin::knob0 + removeAreaImage];
    const auto* settings = folder.getSkinSettings();
    // Missing settings and a missing key both put the area at the top-left corner.
    const auto text = settings != nullptr ? settings->getValue (pointKey, "0,0") : juce::String ("0,0");
    // A position and a size: the point is the area's top-left corner, not one of two corners.
    return juce::Rectangle<int> (image.getWidth(), image.getHeight() / 2)
        .withPosition (Skin::parseRectangle (text).getPosition());
}

std::unique_ptr<MLayerComponent> MStripBuilder::staticStrip (int layer) const
{
    // The -1 stands for no step, and the empty rectangle leaves the strip without an action area.
    auto strip = std::make_unique<MLayerComponent> (model, skin.images[Skin::staticLayerBackground], layer,
                                                    MLayerComponent::staticLayer, -1, zone,
                                                    removeAreaAt ("StaticDelete"), juce::Rectangle<int>());
    nameStrip (*strip, "Static Layer");
    addKnobs (model, *strip, MPanelKnobs::staticLayerRows(), zone, model.getLayerFirstParameter (zone, layer),
              "Static", layer);
    return strip;
}

std::unique_ptr<MLayerComponent> MStripBuilder::sequencedStrip (int layer) const
{
    const auto& top = skin.images[Skin::sequencedLayerTop];
    const auto& middle = skin.images[Skin::sequencedLayerMiddle];
    const auto& bottom = skin.images[Skin::sequencedLayerBottom];
    const int first = model.getLayerFirstParameter (zone, layer);

    auto strip = std::make_unique<MLayerComponent> (model, top, layer, MLayerComponent::sequencedLayer, -1, zone,
                                                    removeAreaAt ("SequencedDelete"),
                                                    folder.getSkinRectangle ("SeqAddStep"));
    addKnobs (model, *strip, MPanelKnobs::sequencedLayerRows(), zone, first, "Seq", layer);

    // Without a program or a layer record the strip is still built, with no step rows between its
    // top and its end.
    const auto* program = model.getCurrentProgramRecord();
    const auto* record = program != nullptr ? program->layers[zone][layer] : nullptr;
    // The clamp keeps the rows, and the parameter numbers worked out from them, within the steps a
    // layer can have.
    const int steps = record != nullptr ? juce::jlimit (0, MParameterLayout::stepsPerLayer, record->stepCount) : 0;
    const auto removeStep = folder.getSkinRectangle ("SeqRemoveStep");

    // Rows are stacked below the top image. With a top of 100, a middle of 30, a bottom of 20 and
    // three steps, they sit at 100, 130 and 160, the end piece at 190, and the strip is 210 high.
    int y = top.getHeight();
    for (int s = 0; s < steps; ++s)
    {
        // The skin's remove rectangle is passed as the row's action area; its remove area stays
        // empty.
        auto* row = new MLayerComponent (model, middle, layer, MLayerComponent::stepRow, s, zone, {}, removeStep);
        row->setTopLeftPosition (0, y);
        nameStrip (*row, "MirvoSteps");
        // A layer's step parameters follow its own: step 2 starts at first + layerParameters + 2 *
        // stepParameters.
        addKnobs (model, *row, MPanelKnobs::stepRows(), zone,
                  first + MParameterLayout::layerParameters + MParameterLayout::stepParameters * s, "Seq", layer, s);
        strip->addAndMakeVisible (row);
        y += middle.getHeight();
    }

    strip->setSize (strip->getWidth(), y + bottom.getHeight());
    // The end piece is a stepRow with step index -1 and no areas, so it shows the bottom image
    // without belonging to a step.
    auto* end = new MLayerComponent (model, bottom, layer, MLayerComponent::stepRow, -1, zone, {}, {});
    end->setTopLeftPosition (0, y);
    strip->addAndMakeVisible (end);
    nameStrip (*strip, "Sequenced Layer");
    return strip;
}

std::unique_ptr<MLayerComponent> MStripBuilder::effectStrip (int slotIndex) const
{
    auto* program = model.getCurrentProgramRecord();
    auto* slot = program != nullptr ? program->effects[zone][slotIndex] : nullptr;
    // A null slot and an unloaded one both give no strip, so callers must test the result.
    if (slot == nullptr || ! slot->isLoaded())
        return {};

    const int first = model.getEffectFirstParameter (zone, slotIndex);
    // The slot index travels in the layerIndex argument, here and in the knobs below.
    auto strip = std::make_unique<MLayerComponent> (model, skin.images[Skin::effectsLayerBackground], slotIndex,
                                                    MLayerComponent::effect, -1, zone, removeAreaAt ("EffectDelete"),
                                                    folder.getSkinRectangle ("Effect Preset Position"), slot->name);
    addKnobs (model, *strip, MPanelKnobs::effectStripRows(), zone, first, {}, slotIndex);

    auto* list = new MFXViewPort ("Viewport Effects", skin.effectScrollStep);
    list->setScrollBarsShown (true, false);
    list->setBounds (effectListBounds);

    auto* content = new juce::Component();
    // The height is not known until the labels are placed, so it starts at 0 and is set after the
    // loop.
    content->setSize (effectListBounds.getWidth(), 0);
    const auto& row = MPanelKnobs::effectParameterRow();
    const auto& labelPlace = skin.effectLabelPosition;
    int bottomOfLabels = 0;
    // Parameters beyond the first maxEffectKnobs get no knob.
    const int count = juce::jmin (maxEffectKnobs, slot->getNumParameters());
    for (int l = 0; l < count; ++l)
    {
        // The row's offset of 2 skips the strip's own two knobs: parameter 3 is bound to first +
        // 5.
        auto* knob = MPanelKnobs::createKnob (model, row, zone, first + row.offset + l,
                                              MPanelKnobs::stripDefaultPosition, {}, slotIndex).release();
        content->addAndMakeVisible (knob);

        auto* label = new juce::Label ({}, slot->getParameterName (l));
        label->setJustificationType (juce::Justification::centred);
        label->setFont (skin.effectLabelFont.font);
        label->setColour (juce::Label::textColourId, skin.effectLabelFont.colour);
        // The skin's label position is relative to the knob: a knob at 80,10 and a label position
        // of 5,60 put the label at 85,70. The knob therefore has to be placed first.
        label->setBounds (labelPlace.withPosition (knob->getPosition() + labelPlace.getPosition()));
        content->addAndMakeVisible (label);
        // The maximum is kept because the skin decides where knobs go, so the last label need not
        // be the lowest.
        bottomOfLabels = juce::jmax (bottomOfLabels, label->getBottom());
    }
    // A lowest label edge of 140 and an offset of 10 give a height of 150; without parameters only
    // the offset remains.
    content->setSize (content->getWidth(), skin.effectScrollBottomOffset + bottomOfLabels);
    list->setViewedComponent (content, true);
    strip->addAndMakeVisible (list);

    nameStrip (*strip, "Effect Layer");
    return strip;
}

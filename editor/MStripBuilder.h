#pragma once

#include "engine/processor/MEditorModel.h"
#include "MEditorDataFolder.h"
#include "MLayerComponent.h"

#include <memory>

/** Builds the strips of one zone of the current program from the skin: a static or sequenced layer strip
    with its knobs (a sequenced one with a row per step), or an effect slot's strip with its scrolling list
    of forwarded parameters. */
class MStripBuilder
{
public:
    MStripBuilder (MEditorModel model, int zone);

    std::unique_ptr<MLayerComponent> staticStrip (int layer) const;
    std::unique_ptr<MLayerComponent> sequencedStrip (int layer) const;
    /** Null when the slot's plug-in is not loaded. */
    std::unique_ptr<MLayerComponent> effectStrip (int slot) const;

    static constexpr int maxEffectKnobs = 22;

private:
    /** The remove area of a strip kind: at the skin's point, the size of knob image 5's first half. */
    juce::Rectangle<int> removeAreaAt (const char* pointKey) const;

    MEditorModel model;
    MEditorDataFolder folder;
    const MSkinDescription& skin;
    int zone;

    JUCE_DECLARE_NON_COPYABLE (MStripBuilder)
};

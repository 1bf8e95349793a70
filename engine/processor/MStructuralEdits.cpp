/*
 * Edits a zone's effect list, layer list and step arrays in place. Effects and layers are owned by
 * their lists, so removing one deletes it, and pointers to it dangle afterwards. Steps sit in a
 * fixed array in each layer, where only stepCount says how many are in use.
 */
#include "MStructuralEdits.h"

#include <algorithm>
#include <iterator>

bool MStructuralEdits::removeEffect (juce::OwnedArray<MEffectsDetails>& effects, int slot)
{
    if (! juce::isPositiveAndBelow (slot, effects.size()))
        return false;
    effects.remove (slot, true);
    return true;
}

bool MStructuralEdits::moveEffect (juce::OwnedArray<MEffectsDetails>& effects, int slot, int direction)
{
    int other;
    switch (direction)
    {
        case 1:  other = slot + 1; break;
        case -1: other = slot - 1; break;
        case 99: other = 0; break;
        default: return false;
    }
    if (! juce::isPositiveAndBelow (slot, effects.size()) || ! juce::isPositiveAndBelow (other, effects.size()))
        return false;
    // Direction 99 is a swap, not a rotation: moving slot 3 of A B C D gives D B C A.
    effects.swap (slot, other);
    return true;
}

LayerRecord* MStructuralEdits::addLayer (juce::OwnedArray<LayerRecord>& layers, int kind, const WaveformRecord* zoneWaveforms)
{
    // A layer past the slots would have no parameters to bind or remote-map.
    if (layers.size() >= MParameterLayout::layerSlots)
        return nullptr;
    auto* layer = layers.add (new LayerRecord());
    layer->zoneWaveforms = zoneWaveforms;
    if (kind != 0)
        layer->kindFlag = 0;
    return layer;
}

bool MStructuralEdits::removeLayer (juce::OwnedArray<LayerRecord>& layers, int layer)
{
    if (! juce::isPositiveAndBelow (layer, layers.size()))
        return false;
    layers.remove (layer, true);
    return true;
}

bool MStructuralEdits::addStep (juce::OwnedArray<LayerRecord>& layers, int layer)
{
    // OwnedArray returns null for an index outside the list, so the test below also covers a bad
    // layer.
    auto* record = layers[layer];
    if (record == nullptr || ! juce::isPositiveAndBelow (record->stepCount, LayerRecord::maxSteps))
        return false;

    auto& added = record->steps[record->stepCount];
    std::fill (std::begin (added.tickCount), std::end (added.tickCount), 0);
    ++record->stepCount;
    return true;
}

bool MStructuralEdits::removeStep (juce::OwnedArray<LayerRecord>& layers, int layer, int step)
{
    auto* record = layers[layer];
    if (record == nullptr || record->stepCount <= 1 || ! juce::isPositiveAndBelow (step, record->stepCount))
        return false;

    // Copying forwards is sound because the target starts before the source. Removing step 1 of 4
    // puts steps 2 and 3 at 1 and 2; positions beyond stepCount shift too, and addStep can bring
    // their values back into use.
    std::copy (std::begin (record->steps) + step + 1, std::end (record->steps), std::begin (record->steps) + step);
    --record->stepCount;
    return true;
}

#pragma once

#include "engine/model/MParameterLayout.h"
#include "engine/model/ProgramRecord.h"

/** The list and step changes of the structural jobs, on one zone's records. Each checks its indices and
    changes nothing (returning false) when they do not fit: a layer keeps between one and 128 steps. Only the
    structural worker calls them, with processing held and the parameters on scratch storage. */
namespace MStructuralEdits
{
    /** Takes the slot out of the list and deletes it; later slots move up. */
    bool removeEffect (juce::OwnedArray<MEffectsDetails>& effects, int slot);

    /** direction 1 swaps slot with the next, -1 with the previous, 99 with the first; only when both exist. */
    bool moveEffect (juce::OwnedArray<MEffectsDetails>& effects, int slot, int direction);

    /** Appends a new layer on the zone's waveforms; sequenced unless kind is 0. Null, and nothing added,
        when the zone already has as many layers as the parameter list has layer slots. */
    LayerRecord* addLayer (juce::OwnedArray<LayerRecord>& layers, int kind, const WaveformRecord* zoneWaveforms);

    /** Takes the layer out of the list and deletes it; later layers move up. */
    bool removeLayer (juce::OwnedArray<LayerRecord>& layers, int layer);

    /** One more step: the next position's step values stay, its runtime state starts at zero. */
    bool addStep (juce::OwnedArray<LayerRecord>& layers, int layer);

    /** The steps after step move down one position (the last position keeps its content); one step less. */
    bool removeStep (juce::OwnedArray<LayerRecord>& layers, int layer, int step);
}

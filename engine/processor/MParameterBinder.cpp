/*
 * Stores addresses of record fields in the parameters, counting up from the first index the caller
 * gives. No values are copied and nothing is owned, so the records must stay in place until the
 * parameters are bound elsewhere. Indices are not checked here; the caller must pass a block that
 * lies inside the list.
 */
#include "MParameterBinder.h"
#include "engine/model/MParameterLayout.h"

namespace Layout = MParameterLayout;

void MParameterBinder::bindZoneValues (float* zoneValues, int firstParameter, int count)
{
    for (int k = 0; k < count; ++k)
        at (firstParameter + k).storage = zoneValues + k;
}

void MParameterBinder::bindEffect (MEffectsDetails& slot, int firstParameter)
{
    if (! slot.isLoaded())
        return;

    at (firstParameter).storage = &slot.on;
    at (firstParameter + 1).storage = &slot.dryMix;
    // A plug-in with 5 parameters fills offsets 2 to 6; the offsets after that are left as they
    // were.
    const int forwarded = juce::jmin (Layout::forwardedParameters, slot.getNumParameters());
    for (int m = 0; m < forwarded; ++m)
    {
        auto& parameter = at (firstParameter + 2 + m);
        parameter.effectSlot = &slot;
        parameter.effectParameterIndex = m;
    }
}

void MParameterBinder::bindLayer (LayerRecord& layer, int firstParameter)
{
    for (int j = 0; j < Layout::layerParameters; ++j)
        at (firstParameter + j).storage = layerField (layer, j);

    // The rate text reads both times and the sync choice of its layer.
    for (int j : { (int) time1, (int) time2 })
        at (firstParameter + j).rateLayer = &layer;

    // The clamp keeps a bad stepCount from reaching past the layer's block, and a count of 0 binds
    // no steps. With 14 layer and 8 step parameters, the tune of step 2 is at firstParameter + 14
    // + 16 + 2.
    const int steps = juce::jlimit (0, Layout::stepsPerLayer, layer.stepCount);
    for (int s = 0; s < steps; ++s)
        for (int i = 0; i < Layout::stepParameters; ++i)
            at (firstParameter + Layout::layerParameters + Layout::stepParameters * s + i).storage = stepField (layer.steps[s], i);
}

// The list order differs from the order of the floats in LayerRecord, where volume comes first, so
// each field is named instead of computed from an offset.
float* MParameterBinder::layerField (LayerRecord& layer, int field) noexcept
{
    switch (field)
    {
        case add:           return &layer.mergeType;
        case mute:          return &layer.mute;
        case solo:          return &layer.solo;
        case volume:        return &layer.volume;
        case pan:           return &layer.pan;
        case tune:          return &layer.tune;
        case fine:          return &layer.fine;
        case pitchEnvelope: return &layer.pitchEnvelope;
        // A layer has no wave float of its own: this shares step 0's with that step's own wave
        // parameter, so changing either changes both.
        case wave:          return &layer.steps[0].wave;
        case sync:          return &layer.sync;
        case time1:         return &layer.time1;
        case time2:         return &layer.time2;
        case loopTo:        return &layer.loopTo;
        case mode:          return &layer.mode;
        default:            return nullptr;
    }
}

float* MParameterBinder::stepField (StepRecord& step, int field) noexcept
{
    switch (field)
    {
        case stepVolume:    return &step.volume;
        case stepPan:       return &step.pan;
        case stepTune:      return &step.tune;
        case stepFine:      return &step.fine;
        case stepFilter:    return &step.filter;
        case stepTime:      return &step.time;
        case stepWave:      return &step.wave;
        case stepCrossfade: return &step.crossfade;
        default:            return nullptr;
    }
}

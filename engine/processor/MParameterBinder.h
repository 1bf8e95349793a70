#pragma once

#include "engine/dsp/LayerRecord.h"
#include "engine/effects/MEffectsDetails.h"
#include "MParameterList.h"

/** Points the parameters of one zone at the records of the current program: the zone values, a layer's
    fields and its steps, an effect slot's on and dry-mix floats and its forwarded plug-in parameters.
    Parameters it is not asked to bind keep the scratch storage they were reset to. */
class MParameterBinder
{
public:
    /** The layer parameters in their list order ("L.Add" first), with the field each one is bound to. */
    enum LayerField { add, mute, solo, volume, pan, tune, fine, pitchEnvelope, wave, sync, time1, time2, loopTo, mode };
    /** The step parameters in their list order ("S.Vol" first). */
    enum StepField { stepVolume, stepPan, stepTune, stepFine, stepFilter, stepTime, stepWave, stepCrossfade };

    explicit MParameterBinder (MParameterList& list) noexcept : parameters (list) {}

    void bindZoneValues (float* zoneValues, int firstParameter, int count);
    /** A loaded slot only: ON, WetDry and as many forwarded parameters as the plug-in has (up to 22). */
    void bindEffect (MEffectsDetails& slot, int firstParameter);
    /** The 14 layer parameters, then the step parameters of every step below the layer's stepCount. */
    void bindLayer (LayerRecord& layer, int firstParameter);

    /** The field of a layer that a layer parameter controls. */
    static float* layerField (LayerRecord& layer, int field) noexcept;
    static float* stepField (StepRecord& step, int field) noexcept;

private:
    MirvoTQParameter& at (int index) const   { return parameters.begin()[index]; }

    MParameterList& parameters;
};

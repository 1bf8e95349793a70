#include "MirvoTQParameter.h"
#include "engine/effects/MEffectsDetails.h"
#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/StepDecode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
    // The value is shared: the audio thread writes it (the shell's changes, remote control) while the editor
    // reads it on the message thread. The records keep plain floats, which the signal processing reads as
    // arrays, so the parameter reads and writes its one float as a relaxed atomic in place.
    float loadParameterValue (const float* value) noexcept
    {
        float v;
        __atomic_load (value, &v, __ATOMIC_RELAXED);
        return v;
    }

    void storeParameterValue (float* value, float v) noexcept
    {
        __atomic_store (value, &v, __ATOMIC_RELAXED);
    }
}

MirvoTQParameter::MirvoTQParameter (int zoneIndex, float* storagePointer, const MParameterRow& parameterRow)
    : row (parameterRow), storage (storagePointer), zone (zoneIndex)
{
    *storage = row.normalizedDefault();
}

float MirvoTQParameter::normalize (float natural) const noexcept
{
    return MParameterRow::normalize (natural, row.minimum, row.maximum, row.text == MParameterText::bipolar);
}

float MirvoTQParameter::getValue() const
{
    if (effectSlot != nullptr)
        return effectSlot->getParameter (effectParameterIndex);
    return loadParameterValue (storage);
}

void MirvoTQParameter::setValue (float newValue)
{
    // Every value reaches the model through here (the shell's changes, remote control, knobs): one that is
    // no number would play as silence or noise and be saved into a state no reader takes.
    if (! std::isfinite (newValue))
        return;

    if (effectSlot != nullptr)
    {
        effectSlot->setParameter (effectParameterIndex, newValue);
        effectSlot->dirty = true;
    }
    else
    {
        storeParameterValue (storage, newValue);
    }

    const juce::SpinLock::ScopedLockType lock (knobLock);
    if (knob != nullptr)
        knob->parameterValueChanged();
}

void MirvoTQParameter::attachKnob (Knob* newKnob) noexcept
{
    const juce::SpinLock::ScopedLockType lock (knobLock);
    knob = newKnob;
}

void MirvoTQParameter::detachKnob (Knob* oldKnob) noexcept
{
    const juce::SpinLock::ScopedLockType lock (knobLock);
    if (knob == oldKnob)
        knob = nullptr;
}

juce::String MirvoTQParameter::getName (int) const
{
    return effectSlot != nullptr ? effectSlot->getParameterName (effectParameterIndex) : row.shortName;
}

juce::String MirvoTQParameter::getLabel() const
{
    return effectSlot != nullptr ? effectSlot->getParameterLabel (effectParameterIndex) : row.label;
}

bool MirvoTQParameter::isBoolean() const
{
    return row.choices.size() == 2 || isBooleanFlag();
}

int MirvoTQParameter::getNumSteps() const
{
    return isBoolean() ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool MirvoTQParameter::isDiscrete() const
{
    return getNumSteps() != juce::AudioProcessor::getDefaultNumParameterSteps();
}

int MirvoTQParameter::wholeNumber (float v) const noexcept
{
    // As the engine decodes it: in double, truncated, but a hair below a whole number is that number.
    return StepDecode::truncate ((double) v * ((double) row.maximum - (double) row.minimum) + (double) row.minimum);
}

juce::String MirvoTQParameter::getText (float v, int) const
{
    if (effectSlot != nullptr)
        return effectSlot->getParameterText (effectParameterIndex);

    if (rateLayer != nullptr)
    {
        const float sync = rateLayer->sync, time1 = rateLayer->time1, time2 = rateLayer->time2;
        // The step clock's own reading of the three values (LayerRecord::ticksPerSecond).
        if (sync > 0.0f)
            return juce::String (LayerRecord::decodeTimeDivision (time1)) + "/"
                   + juce::String (LayerRecord::decodeTimeDivision (time2)) + " BPM";
        return juce::String (time1 * (float) LayerRecord::decodeHertzFactor (time2), 4) + " HZ";
    }

    using T = MParameterText;
    const auto& choices = row.choices;
    const float minimum = row.minimum, maximum = row.maximum;

    if (row.text == T::seconds)
    {
        const float rate = sampleRate > 0.0f ? sampleRate : 44100.0f;
        return juce::String (v * v * (rate * 12.0f) / rate, 2) + "s";
    }

    // The raised limits mark the values the engine decodes as 0 ("Omni", no bend).
    if (row.textAtMinimum.isNotEmpty()
        && (row.raisedMinimumTextLimit > 0.0f ? wholeNumber (v) <= (int) minimum : v <= minimum))
        return row.textAtMinimum;

    if (row.textAtMaximum.isNotEmpty() && v == maximum)
        return row.textAtMaximum;

    if (row.text == T::waveform)
        return juce::String (LayerRecord::decodeWaveIndex (v));

    if (! choices.isEmpty())
    {
        // "L.Sync": the clock follows the tempo for any value above 0. Other two-way choices switch exactly
        // at 1 in the engine, the longer lists at each whole step of its decoding.
        int index = 0;
        if (row.text == T::sync)
            index = v > 0.0f ? 0 : 1;
        else if (choices.size() <= 2)
            index = (int) ((maximum - 1.0f) * v);
        else
            index = StepDecode::truncate ((double) v * ((double) maximum - 1.0));
        return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
    }

    if (row.text == T::bipolar)
    {
        if (v >= 0.49f && v <= 0.51f)
            return "Center";
        if (v < 0.5f)
            return "L" + juce::String ((int) ((0.5f - v) * 2.0f * 9.0f));
        return "R" + juce::String ((int) ((v - 0.5f) * 2.0f * 9.0f));
    }

    if (row.text == T::octave)
    {
        const int n = StepDecode::truncate (12.0 * (double) v) - 6;
        return n == 0 ? juce::String ("Center") : juce::String (n);
    }

    if (row.text == T::decibels)
        return juce::Decibels::toString (juce::Decibels::gainToDecibels (v, -100.0f), 2, -100.0f);

    const float natural = (maximum - minimum) * v + minimum;
    if (row.interval == 1.0f)
    {
        // An on/off value is on at exactly 1 wherever the engine reads one.
        if (minimum == 0.0f && maximum == 1.0f)
            return juce::String ((int) natural);
        return juce::String (wholeNumber (v));
    }
    if (row.interval > 1.0f)
        return {};
    return juce::String (natural, row.decimals);
}

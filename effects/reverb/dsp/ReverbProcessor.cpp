/*
 * Holds the parameter values and sample rate of a reverb and turns away bad input, so the derived
 * class's hooks run only after the new value is stored.
 */
#include "ReverbProcessor.h"

#include <cmath>

ReverbProcessor::ReverbProcessor (int count, const char* const* names)
    : numParameters (std::min (count, maxParameters)), parameterNames (names)
{
}

const char* ReverbProcessor::getParameterName (int index) const noexcept
{
    return index >= 0 && index < numParameters ? parameterNames[index] : "";
}

float ReverbProcessor::getParameter (int index) const noexcept
{
    return index >= 0 && index < numParameters ? values[index] : 0.0f;
}

void ReverbProcessor::setParameter (int index, float value)
{
    // NaN needs its own test, as std::clamp would let it through.
    if (index < 0 || index >= numParameters || std::isnan (value))
        return;
    // Stored before the hook, which receives only the index.
    values[index] = std::clamp (value, 0.0f, 1.0f);
    applyParameter (index);
}

void ReverbProcessor::setSampleRate (float rate)
{
    if (rate == sampleRate || ! std::isfinite (rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    sampleRateChanged();
}

void ReverbProcessor::applyAllParameters()
{
    for (int i = 0; i < numParameters; ++i)
        applyParameter (i);
}

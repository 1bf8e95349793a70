#include "StateVariableFilter.h"

#include <cmath>

StateVariableFilter::StateVariableFilter()
{
    updateCoefficient();
}

void StateVariableFilter::setRate (float newRate)
{
    rate = newRate;
    updateCoefficient();
}

void StateVariableFilter::setFrequency (float hz)
{
    if (hz == frequency)
        return;   // f follows from rate and frequency alone
    frequency = hz;
    updateCoefficient();
}

void StateVariableFilter::clear()
{
    low = high = band = 0.0f;
}

void StateVariableFilter::updateCoefficient()
{
    // The damping frequency is fixed near 18.5 kHz, which at audio rates below about 34 kHz would put f past
    // the stability limit: the frequency is clamped to where f reaches maxCoefficient, so low rates get the
    // brightest stable filter and rates where f was already below the limit are unaffected.
    const double pi = 3.14159265358979323846;
    const double maxFrequency = std::asin (maxCoefficient * 0.5) / pi * rate;
    double hz = frequency;
    if (! (hz > 0.0))
        hz = 0.0;
    if (hz > maxFrequency)
        hz = maxFrequency;
    f = rate > 0.0f ? (float) (2.0 * std::sin (pi * hz / rate)) : 0.0f;
    if (f > maxCoefficient)
        f = maxCoefficient;
}

#pragma once

// Low-pass state-variable filter run four times per sample on the same input (4x oversampled), with fixed
// damping q = 2. Used for the plate's input bandwidth and tank damping.
class StateVariableFilter
{
public:
    StateVariableFilter();

    // rate is the oversampled rate (four times the audio rate); f is recomputed for the current frequency.
    void setRate (float newRate);
    void setFrequency (float hz);
    void clear();

    float getCoefficient() const noexcept { return f; }

    // The state that carries from sample to sample (high is recomputed in every pass).
    float getLow() const noexcept { return low; }
    float getBand() const noexcept { return band; }
    void setState (float newLow, float newBand) noexcept { low = newLow; band = newBand; }

    static constexpr float q = 2.0f;
    static constexpr float offset = 1.0e-25f;   // added to low in every pass: keeps the state out of denormals

    float process (float x) noexcept
    {
        for (int pass = 0; pass < 4; ++pass)
        {
            low += f * band + offset;
            high = x - low - q * band;
            band += f * high;
        }
        return low;
    }

    // Largest f for which the filter stays stable with q = 2 (the poles leave the unit circle at
    // f = 2 sqrt(2) - 2, about 0.8284), with a little margin for rounding.
    static constexpr float maxCoefficient = 0.82f;

private:
    void updateCoefficient();

    float rate = 176400.0f;
    float frequency = 1000.0f;
    float f = 0.0f;
    float low = 0.0f, high = 0.0f, band = 0.0f;
};

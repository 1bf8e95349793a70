#pragma once

/** OversampleFilter: the bridge's low-pass for one channel of an oversampled block, applied before every
    factor-th sample is taken back: three second-order Butterworth sections at 22 kHz in series, sharing one
    set of coefficients, in transposed direct form II and single precision throughout. */
class OversampleFilter
{
public:
    /** b0, b1, b2 over 1, a1, a2 of one section. */
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    static constexpr double cutoffHz = 22000.0;

    /** The cut-off never goes above this share of fs. At 22 kHz and an fs of 44 kHz or less the sections
        would not be stable, and just above 44 kHz their float coefficients put the poles on the unit circle;
        so below 48.9 kHz the cut-off follows fs. */
    static constexpr double lowRateCutoffShare = 0.45;

    /** The cut-off used at oversampled rate fs. */
    static double cutoffFor (float fs) noexcept;

    /** The section coefficients at oversampled rate fs; a rate that is not positive and finite gives a
        section that passes its input unchanged. */
    static Coefficients coefficientsFor (float fs) noexcept;

    void setCoefficients (float fs) noexcept    { coefficients = coefficientsFor (fs); }

    /** One input sample through the three sections; returns the third section's output. */
    float process (float x) noexcept
    {
        const Coefficients& c = coefficients;
        for (auto& s : state)
        {
            const float y = c.b0 * x + s[0];
            s[0] = c.b1 * x - c.a1 * y + s[1];
            s[1] = c.b2 * x - c.a2 * y;
            x = y;
        }
        return x;
    }

    /** Runs groups x factor samples of in through the filter and writes the output of the last sample of
        every group to out[group]. Same arithmetic as process(), with the state held in registers. */
    void processTakingLast (const float* in, float* out, int groups, int factor) noexcept;

    static constexpr int sectionCount = 3;

    /** s1, s2 of section i; zero in a new filter. */
    float stateValue (int section, int index) const noexcept    { return state[section][index]; }

private:
    Coefficients coefficients;
    float state[sectionCount][2] {};
};

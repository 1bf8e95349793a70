#pragma once

#include <cstdint>
#include <cstring>

// One-pole filter for the reverbs' output high-pass and the echo's feedback filter. Its setting x (0..1)
// maps to the coefficient (x^3 + 0.03) * base, limited to 0.02..1, where the base follows the sample rate.
class OnePoleFilter
{
public:
    enum Type { lowPass = 0, highPass = 1 };

    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }

    void set (float x) noexcept;
    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }
    void recomputeBase() noexcept;
    void clear() noexcept { state = 0.0f; }

    float getCoefficient() const noexcept { return k; }

    float process (float x) noexcept
    {
        const float d = x - state;
        state = flushDenormal (d * k + state);
        return type == highPass ? d : state;
    }

    // Zero and denormal values (exponent bits all zero) become 0.
    static float flushDenormal (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        return (bits & 0x7f800000u) == 0 ? 0.0f : v;
    }

private:
    float state = 0.0f;
    float k = 1.0f;
    float base = 0.0f;
    Type type = lowPass;
    float sampleRate = 44100.0f;
};

#pragma once

// The bridge low-pass worked out in double precision, from the design rather than from the code under test:
// what the float filter and the block oversampler are held to.

#include <cmath>

namespace ReferenceLowPass
{
    /** 22 kHz, but never above 0.45 fs. */
    inline double cutoff (double fs)    { return fs * 0.45 < 22000.0 ? fs * 0.45 : 22000.0; }

    struct Section
    {
        double b0, b1, b2, a1, a2;
    };

    inline Section design (double fs)
    {
        const double k = 1.0 / std::tan (M_PI * cutoff (fs) / fs);
        const double norm = 1.0 / (k * k + M_SQRT2 * k + 1.0);
        return { norm, 2.0 * norm, norm, 2.0 * norm * (1.0 - k * k), norm * (k * k - M_SQRT2 * k + 1.0) };
    }

    /** Gain in dB of the three sections at f: each is a Butterworth response on the prewarped axis. */
    inline double designGainDb (double f, double fs)
    {
        const double warped = std::tan (M_PI * f / fs) / std::tan (M_PI * cutoff (fs) / fs);
        return -30.0 * std::log10 (1.0 + warped * warped * warped * warped);
    }

    /** Three sections in series, direct form I, state in double. */
    class Cascade
    {
    public:
        void setRate (double fs)    { s = design (fs); }

        double run (double x)
        {
            for (auto& h : history)
            {
                const double y = s.b0 * x + s.b1 * h.x1 + s.b2 * h.x2 - s.a1 * h.y1 - s.a2 * h.y2;
                h = { x, h.x1, y, h.y1 };
                x = y;
            }
            return x;
        }

    private:
        struct History
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        };
        Section s {};
        History history[3];
    };
}

/*
 * Gives the reverb tests repeatable input, a runner that works in blocks, and two measurements on
 * the result. A test fills a Stereo from Noise, sends it through render and examines the returned
 * Stereo. Noise is the only helper with a running state: a second fill continues the sequence, so
 * left and right get different samples.
 */
#pragma once

#include "effects/reverb/dsp/ReverbProcessor.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace reverbtest
{
    // Deterministic white noise in -amplitude..amplitude.
    class Noise
    {
    public:
        explicit Noise (std::uint32_t seed = 12345u) : state (seed) {}
        float next (float amplitude) noexcept
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits, 0 to 16777215, fit a float exactly. Divided by 8388608 they span
            // 0 to just under 2, and after the subtraction -1 to just under 1.
            return amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
        }
        void fill (float* data, int n, float amplitude) noexcept
        {
            for (int i = 0; i < n; ++i)
                data[i] = next (amplitude);
        }

    private:
        std::uint32_t state;
    };

    struct Stereo
    {
        std::vector<float> left, right;
        explicit Stereo (int n = 0) : left ((size_t) n, 0.0f), right ((size_t) n, 0.0f) {}
        int size() const { return (int) left.size(); }
    };

    // Runs a processor over the whole input in blocks of blockSize (out of place).
    template <typename Process>
    Stereo render (const Stereo& in, int blockSize, Process&& process)
    {
        Stereo out (in.size());
        for (int start = 0; start < in.size(); start += blockSize)
        {
            // The last block may be shorter: 5000 samples in blocks of 256 end with one of 136.
            const int n = std::min (blockSize, in.size() - start);
            process (in.left.data() + start, in.right.data() + start, out.left.data() + start, out.right.data() + start, n);
        }
        return out;
    }

    // First index from `from` on whose magnitude exceeds threshold, or -1.
    inline int firstAbove (const std::vector<float>& data, double threshold, int from = 0)
    {
        for (int i = from; i < (int) data.size(); ++i)
            if (std::fabs (data[(size_t) i]) > threshold)
                return i;
        return -1;
    }

    // Reverberation time from the backward-integrated energy decay: the time from -5 dB to -35 dB, doubled.
    inline double rt60FromT30 (const std::vector<double>& energy, double sampleRate)
    {
        // tail[i] is the energy from i to the end; the extra zero element starts the sum.
        std::vector<double> tail (energy.size() + 1, 0.0);
        for (size_t i = energy.size(); i-- > 0;)
            tail[i] = tail[i + 1] + energy[i];
        // Written as a negation so that a NaN total returns here too.
        if (! (tail[0] > 0.0))
            return 0.0;
        long t5 = -1, t35 = -1;
        for (size_t i = 0; i < energy.size(); ++i)
        {
            const double db = 10.0 * std::log10 (tail[i] / tail[0] + 1e-300);
            if (t5 < 0 && db <= -5.0)
                t5 = (long) i;
            if (db <= -35.0)
            {
                t35 = (long) i;
                break;
            }
        }
        if (t5 < 0 || t35 < 0)
            return -1.0;
        // With t5 = 4800 and t35 = 76800 at 48000 Hz, 30 dB take 1.5 s, so the result is 3.0 s.
        return 2.0 * (double) (t35 - t5) / sampleRate;
    }
}

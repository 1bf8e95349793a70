/*
 * Computes the single-cycle waveforms of the four default wavebanks. Each bank function lists
 * twelve cycles, and every one ends up in shape, which samples a function of phase and evens out
 * the peak level. Because of that scaling, only the relative sizes inside a formula matter.
 * createBank picks the bank by name, using the names getBankNames returns.
 */
#include "MDefaultWaveforms.h"

#include <cmath>
#include <functional>

namespace MDefaultWaveforms
{
namespace
{
    using Cycle = MWavebankWriter::Cycle;
    constexpr int N = MWavebankWriter::cycleLength;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Phase 0..1 to sample, evaluated at every sample of the cycle and scaled to a 0.95 peak.
    Cycle shape (const std::function<double (double)>& f)
    {
        // Phase i / N never reaches 1, so the end of the cycle runs into its start without a
        // doubled sample. Scaling does not centre the wave: any constant offset stays. An all-zero
        // cycle skips the scaling, which would divide by zero.
        Cycle c {};
        double peak = 0.0;
        for (int i = 0; i < N; ++i)
        {
            c[(size_t) i] = (float) f ((double) i / N);
            peak = std::max (peak, (double) std::abs (c[(size_t) i]));
        }
        if (peak > 0.0)
            for (auto& s : c)
                s = (float) (s * 0.95 / peak);
        return c;
    }

    // A sum of sine harmonics; amplitude (k) for harmonic k = 1..count.
    Cycle harmonics (int count, const std::function<double (int)>& amplitude, double phaseStep = 0.0)
    {
        return shape ([=] (double p) {
            double v = 0.0;
            for (int k = 1; k <= count; ++k)
                v += amplitude (k) * std::sin (twoPi * k * p + phaseStep * k);
            return v;
        });
    }

    // Summed as sines, these amplitudes approach a falling ramp that jumps at phase 0, whereas saw
    // rises and jumps at phase 0.5.
    double sawHarmonic (int k) { return 1.0 / k; }
    double squareHarmonic (int k) { return (k % 2) != 0 ? 1.0 / k : 0.0; }

    Cycle pulse (double width) { return shape ([=] (double p) { return p < width ? 1.0 : -1.0; }); }
    // Rounds to multiples of 1 / (levels / 2), with integer division: levels = 4 gives steps of
    // 0.5 between -1 and 1. levels must be at least 2, or the divisor becomes 0.
    Cycle quantised (int levels, const std::function<double (double)>& f)
    {
        return shape ([=] (double p) { return std::round (f (p) * (levels / 2)) / (levels / 2); });
    }

    double sine (double p) { return std::sin (twoPi * p); }
    double triangle (double p) { return p < 0.25 ? 4 * p : (p < 0.75 ? 2 - 4 * p : 4 * p - 4); }
    double saw (double p) { return p < 0.5 ? 2 * p : 2 * p - 2; }

    // Vowel-like spectrum: harmonics of a 110 Hz voice weighted by two formant resonances.
    Cycle vowel (double f1, double f2, double brightness)
    {
        // Each resonance is 1 at its centre and one half at centre plus or minus width. For f1 =
        // 730, harmonic 7 lies at 770 Hz and gets about 0.84 from the first one. The power of k
        // then tilts the spectrum: a larger brightness value weakens high harmonics more and
        // sounds darker.
        return harmonics (40, [=] (int k) {
            const double f = 110.0 * k;
            auto peak = [f] (double centre, double width) { return 1.0 / (1.0 + std::pow ((f - centre) / width, 2.0)); };
            return (peak (f1, 90.0) + 0.7 * peak (f2, 140.0)) * std::pow (k, -brightness);
        });
    }

    juce::Array<Cycle> basic()
    {
        return { shape (sine), shape (triangle), shape (saw), pulse (0.5), pulse (0.25), pulse (0.125),
                 shape ([] (double p) { return std::abs (std::sin (juce::MathConstants<double>::pi * 2 * p)) - 0.5; }),
                 harmonics (2, [] (int k) { return k == 1 ? 1.0 : 0.5; }),
                 harmonics (4, [] (int k) { return k == 3 ? 0.0 : 1.0 / k; }),
                 harmonics (8, sawHarmonic), harmonics (9, squareHarmonic),
                 shape ([] (double p) { return std::sin (twoPi * p + 2.5 * std::sin (twoPi * p)); }) };
    }

    juce::Array<Cycle> saws()
    {
        juce::Array<Cycle> bank;
        for (int count : { 2, 4, 8, 16, 32, 64, 128 })
            bank.add (harmonics (count, sawHarmonic));
        // saw expects a phase below 1, so the doubled phase is wrapped first: at p = 0.875 it is
        // 1.75, wraps to 0.75 and gives -0.5 instead of 1.5.
        bank.add (shape ([] (double p) { return saw (p) + 0.5 * saw (std::fmod (2 * p, 1.0)); }));
        bank.add (shape ([] (double p) { return saw (p) + saw (std::fmod (p + 0.37, 1.0)); }));
        bank.add (shape ([] (double p) { return -saw (p); }));
        bank.add (harmonics (48, [] (int k) { return (k % 3 == 0 ? 0.3 : 1.0) / k; }));
        bank.add (shape ([] (double p) { return std::tanh (3.0 * saw (p)); }));
        return bank;
    }

    juce::Array<Cycle> game()
    {
        return { pulse (0.5), pulse (0.25), pulse (0.125), quantised (16, triangle), quantised (8, triangle),
                 quantised (16, saw), quantised (8, sine), quantised (4, sine),
                 shape ([] (double p) { return p < 0.5 ? (p < 0.25 ? 1.0 : 0.3) : (p < 0.75 ? -0.3 : -1.0); }),
                 shape ([] (double p) { return std::floor (p * 3) - 1.0; }),
                 shape ([] (double p) {   // a cycle of a 15-bit noise register, held in 64 steps
                     // The register restarts from the same nonzero seed for every sample and is
                     // shifted step + 1 times, so samples within a step agree and the noise is
                     // identical on each run. A zero seed would stay zero and give a constant -1.
                     unsigned lfsr = 0x4a5bu;
                     const int step = (int) (p * 64);
                     for (int i = 0; i <= step; ++i)
                         lfsr = (lfsr >> 1) | ((((lfsr ^ (lfsr >> 1)) & 1u)) << 14);
                     return (lfsr & 1u) ? 1.0 : -1.0; }),
                 quantised (4, saw) };
    }

    juce::Array<Cycle> vox()
    {
        // The seventh and eighth entries repeat the formants of the first and third with a gentler
        // tilt, which keeps more of the high harmonics.
        return { vowel (730, 1090, 0.6), vowel (530, 1840, 0.6), vowel (270, 2290, 0.6), vowel (570, 840, 0.6),
                 vowel (300, 870, 0.6), vowel (660, 1720, 0.6), vowel (730, 1090, 0.2), vowel (270, 2290, 0.2),
                 vowel (440, 1020, 0.4), vowel (390, 1990, 0.4), vowel (640, 1190, 1.0), vowel (360, 640, 1.0) };
    }
}

juce::StringArray getBankNames()
{
    return { "Basic", "Saws 1", "Game 1", "Vox 1" };
}

// Names must match getBankNames exactly, including case; an unknown name yields an empty array. A
// new bank needs an entry in both functions.
juce::Array<MWavebankWriter::Cycle> createBank (const juce::String& name)
{
    if (name == "Basic")  return basic();
    if (name == "Saws 1") return saws();
    if (name == "Game 1") return game();
    if (name == "Vox 1")  return vox();
    return {};
}
}

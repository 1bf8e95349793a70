// Every effect library we ship, fed silence, extreme and random input at several rates and block sizes,
// must answer finite audio. Add a library to kEffects (its path comes from CMake) to put it under the test.
#include "tests/support/RawVstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// One row of kEffects and the parameter of one test instance. The name also becomes the instance's
// name in gtest, so keep it to letters, digits and underscores.
struct EffectEntry
{
    const char* name;
    const char* path;
    bool cleansNonFiniteInput; // promises finite output even for NaN or infinite input
};

const EffectEntry kEffects[] = {
    { "limiter", MIRVO_LIMITER_PATH, true },
    // The reverbs promise finite output for finite input only: a NaN stays in a tail until the next reset.
    { "reverb_echo", MIRVO_REVERB_ECHO_PATH, false },
    { "reverb_quad", MIRVO_REVERB_QUAD_PATH, false },
    { "reverb_lite", MIRVO_REVERB_LITE_PATH, false },
    { "reverb_dx_light", MIRVO_REVERB_DX_LIGHT_PATH, false },
};

using Generator = float (*) (std::mt19937&, int, int);

struct Signal
{
    const char* name;
    // A plain function pointer, so the lambdas in kSignals cannot capture anything. The sample
    // index counts from the start of the run, not of the block.
    Generator generate; // (random, sample index, channel)
    // Set for input that itself holds NaN or infinity; such a signal is skipped for a library that
    // does not promise to clean it.
    bool nonFinite;
};

// 1e-40 lies below the smallest normal float, about 1.18e-38, so it really is a denormal. A peak
// of 1000 is 20 * log10 (1000) = 60 dB above full scale.
const Signal kSignals[] = {
    { "silence", [] (std::mt19937&, int, int) { return 0.0f; }, false },
    { "denormals", [] (std::mt19937&, int i, int) { return (i % 2 ? 1.0f : -1.0f) * 1e-40f; }, false },
    { "random", [] (std::mt19937& r, int, int) { return std::uniform_real_distribution<float> (-1.0f, 1.0f) (r); }, false },
    { "full-scale alternation", [] (std::mt19937&, int i, int ch) { return ((i + ch) % 2) ? 1.0f : -1.0f; }, false },
    { "+60 dB noise", [] (std::mt19937& r, int, int) { return std::uniform_real_distribution<float> (-1000.0f, 1000.0f) (r); }, false },
    { "burst then silence", [] (std::mt19937& r, int i, int) { return i < 3000 ? std::uniform_real_distribution<float> (-4.0f, 4.0f) (r) : 0.0f; }, false },
    { "DC", [] (std::mt19937&, int, int ch) { return ch ? -1.0f : 1.0f; }, false },
    { "NaN and infinity", [] (std::mt19937& r, int i, int) {
          // Tested before the infinity, so an index divisible by both 97 and 89 gives NaN; that
          // includes 0, the first sample.
          if (i % 97 == 0) return std::numeric_limits<float>::quiet_NaN();
          // The sign follows the parity of the index: 89 gives plus infinity, 178 minus infinity.
          if (i % 89 == 0) return (i % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
          return std::uniform_real_distribution<float> (-1.0f, 1.0f) (r); }, true },
};

class EffectRobustness : public ::testing::TestWithParam<EffectEntry>
{
};
} // namespace

TEST_P (EffectRobustness, OutputStaysFinite)
{
    const EffectEntry& entry = GetParam();
    // Three rates, three block sizes and eight signals make 72 runs for the limiter and 63 for
    // each reverb, which skips the non-finite signal. Each run has a host of its own, so one run's
    // tail cannot reach the next.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 4, 64, 512 })
            for (const Signal& signal : kSignals)
            {
                if (signal.nonFinite && ! entry.cleansNonFiniteInput)
                    continue;
                RawVstHost host (entry.path, rate, block);
                // Must be an ASSERT: the lines below dereference host.effect.
                ASSERT_NE (host.effect, nullptr) << host.error;
                // The usual VST 2 order: open, set rate and block size while the effect is off,
                // then switch it on with effMainsChanged 1.
                host.dispatch (effOpen);
                host.dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
                host.dispatch (effSetBlockSize, 0, block);
                host.dispatch (effMainsChanged, 0, 1);
                const int inputs = host.effect->numInputs, outputs = host.effect->numOutputs;
                std::vector<std::vector<float>> in ((size_t) inputs, std::vector<float> ((size_t) block));
                std::vector<std::vector<float>> out ((size_t) outputs, std::vector<float> ((size_t) block));
                // processReplacing takes arrays of channel pointers. These stay valid because the
                // vectors are not resized after this point.
                std::vector<float*> inPtr, outPtr;
                for (auto& c : in) inPtr.push_back (c.data());
                for (auto& c : out) outPtr.push_back (c.data());

                // Seeded anew for each run, so a failing combination gets the same input when it
                // is run alone.
                std::mt19937 random (7);
                // The cast comes before the division: 44100 gives 11025. Blocks are processed
                // whole, so with 512 the loop runs 22 of them, 11264 samples.
                const int total = (int) rate / 4; // a quarter of a second
                for (int start = 0; start < total; start += block)
                {
                    for (int ch = 0; ch < inputs; ++ch)
                        for (int i = 0; i < block; ++i)
                            in[(size_t) ch][(size_t) i] = signal.generate (random, start + i, ch);
                    host.effect->processReplacing (host.effect, inPtr.data(), outPtr.data(), block);
                    for (int ch = 0; ch < outputs; ++ch)
                        for (int i = 0; i < block; ++i)
                            ASSERT_TRUE (std::isfinite (out[(size_t) ch][(size_t) i]))
                                << entry.name << ", " << signal.name << ", " << rate << " Hz, block " << block
                                << ", sample " << start + i << ", channel " << ch;
                }
                host.dispatch (effMainsChanged, 0, 0);
            }
}

INSTANTIATE_TEST_SUITE_P (ShippedEffects, EffectRobustness, ::testing::ValuesIn (kEffects),
                          [] (const ::testing::TestParamInfo<EffectEntry>& info) { return std::string (info.param.name); });

#pragma once

#include <cstdint>

/** One single-cycle waveform an oscillator plays: 1200 samples of the cycle, its first 10 again after it so
    interpolating readers can run past the end, then zeros; and two values stored with it in the file. */
struct WaveformRecord
{
    static constexpr int cycleLength = 1200;   // the wavebank file's cycle (checked where files are read)
    static constexpr int guardLength = 10;
    static constexpr int numSamples = 1212;

    float samples[numSamples] {};
    std::uint8_t waveTag = 0;
    float waveValue = 0.0f;

    /** Repeats the cycle's first samples after its end. */
    void copyGuardSamples() noexcept
    {
        for (int i = 0; i < guardLength; ++i)
            samples[cycleLength + i] = samples[i];
    }
};

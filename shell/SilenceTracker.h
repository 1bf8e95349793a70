#pragma once

#include <atomic>

/** Lets an idle engine sleep: after 8 seconds' worth of silent output with no new input, blocks are no
    longer sent until something wakes it (MIDI, input audio, a prepare, state calls, the editor).

    wake() may come from any thread; blockProcessed() runs on the audio thread. */
class SilenceTracker
{
public:
    static constexpr double secondsToSleep = 8.0;

    void wake() noexcept
    {
        silentSamples.store (0, std::memory_order_relaxed);
        asleep.store (false, std::memory_order_relaxed);
    }

    /** After a reply: a non-silent output wakes, a silent one adds its samples. */
    void blockProcessed (bool outputSilent, int numSamples, double sampleRate) noexcept;

    bool isAsleep() const noexcept   { return asleep.load (std::memory_order_relaxed); }
    int getSilentSamples() const noexcept   { return silentSamples.load (std::memory_order_relaxed); }

private:
    std::atomic<int> silentSamples { 0 };
    std::atomic<bool> asleep { false };
};

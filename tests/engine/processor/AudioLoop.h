#pragma once

#include "engine/processor/MirvoTqAudioProcessor.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

/** Plays blocks on its own thread the way the engine's audio server does: under the processor's callback
    lock, silence instead of processBlock while the processor is suspended. After every block, still under
    the lock, it calls inBlock (program controllers arrive there), and it logs the fade after each block it
    rendered. */
class AudioLoop
{
public:
    struct FadePoint
    {
        float level, rate;
    };

    /** startMidi goes with the first rendered block (a held note keeps the output sounding). */
    AudioLoop (MirvoTqAudioProcessor& processor, int blockSize, std::function<void()> inBlock = {},
               juce::MidiBuffer startMidi = {});
    ~AudioLoop();

    /** Ends the loop and waits for it. */
    void stop();

    /** Blocks processBlock rendered so far, and loop turns (rendered or silent). */
    int rendered() const noexcept   { return renderedBlocks.load(); }
    int turns() const noexcept      { return loopTurns.load(); }

    /** The fade after each rendered block, up to capacity; read after stop. */
    std::vector<FadePoint> fadeLog;

private:
    void run();

    MirvoTqAudioProcessor& processor;
    const int blockSize;
    std::function<void()> afterBlock;
    juce::MidiBuffer startMidi;
    std::atomic<bool> stopping { false };
    std::atomic<int> renderedBlocks { 0 }, loopTurns { 0 };
    std::thread thread;
};

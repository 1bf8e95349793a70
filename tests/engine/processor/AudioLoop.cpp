/*
 * Renders blocks on a thread of its own until stop is called, taking the processor's callback lock
 * anew for each turn.
 */
#include "AudioLoop.h"

AudioLoop::AudioLoop (MirvoTqAudioProcessor& p, int size, std::function<void()> inBlock, juce::MidiBuffer start)
    : processor (p), blockSize (size), afterBlock (std::move (inBlock)), startMidi (std::move (start))
{
    fadeLog.reserve (200000);
    // Started last, since run uses the members set above.
    thread = std::thread ([this] { run(); });
}

AudioLoop::~AudioLoop()
{
    stop();
}

void AudioLoop::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void AudioLoop::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    // The start events stay here until a block is rendered, so suspended turns don't lose them.
    juce::MidiBuffer midi (startMidi);
    while (! stopping)
    {
        {
            const juce::ScopedLock callback (processor.getCallbackLock());
            if (processor.isSuspended())
            {
                buffer.clear();
            }
            else
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                midi.clear();
                // Stops logging at the reserved size, so push_back never reallocates under the
                // lock.
                if (fadeLog.size() < fadeLog.capacity())
                    fadeLog.push_back ({ processor.getFadeLevel(), processor.getFadeRate() });
                ++renderedBlocks;
            }
            if (afterBlock)
                afterBlock();
        }
        ++loopTurns;
        std::this_thread::yield();
    }
}

/*
 * Moves the processor in and out under the lock, with ready set after it arrives and cleared
 * before it leaves.
 */
#include "MProcessorSlot.h"

void MProcessorSlot::install (std::unique_ptr<MirvoTqAudioProcessor> newProcessor)
{
    {
        const juce::ScopedLock sl (lifetimeLock);
        processor = std::move (newProcessor);
    }
    ready = true;
}

std::unique_ptr<MirvoTqAudioProcessor> MProcessorSlot::take()
{
    ready = false;
    const juce::ScopedLock sl (lifetimeLock);
    return std::move (processor);
}

void MProcessorSlot::applyState (const void* data, int size)
{
    // Held through the call, so take() cannot remove the processor midway.
    const juce::ScopedLock sl (lifetimeLock);
    if (auto* p = readyProcessor())
        p->setStateInformation (data, size);
}

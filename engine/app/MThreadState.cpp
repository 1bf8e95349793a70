/*
 * Hands state blocks from the submitting thread to the slot, with one pending block and two flags
 * shared under the lock. submit() starts the thread only when active is false; run() swaps the
 * block out and applies it with the lock released, then looks for another.
 */
#include "MThreadState.h"
#include "platform/MCrashExit.h"

#include <cstring>

size_t MThreadState::lengthWithoutTrailer (const uint8_t* data, size_t size)
{
    // A 9-byte block ending in the tag gives 0, which run() skips without applying anything.
    if (size > 8 && std::memcmp (data + size - 4, "MACP", 4) == 0)
        return size - 9;
    return size;
}

void MThreadState::submit (const void* data, size_t size)
{
    bool needsStart;
    {
        const juce::ScopedLock sl (lock);
        pending.replaceAll (data, size);
        hasPending = true;
        needsStart = ! active;
        active = true;
    }

    if (needsStart)
    {
        // A previous run may still be returning: let it end, then start anew.
        waitForThreadToExit (2000);
        startThread();
    }
}

bool MThreadState::isBusy() const
{
    const juce::ScopedLock sl (lock);
    return active;
}

void MThreadState::run()
{
    MCrashExit::prepareThread();
    for (;;)
    {
        // Wait until the processor can take a state and no editor window is being opened.
        while (! threadShouldExit() && ! slot.canTakeState())
            sleep (100);

        if (threadShouldExit())
            break;

        juce::MemoryBlock block;
        {
            const juce::ScopedLock sl (lock);
            // The check and the clearing of active share one lock, so a concurrent submit() either
            // has its block taken here or sees false and starts a new run.
            if (! hasPending)
            {
                active = false;
                return;
            }
            block.swapWith (pending);
            hasPending = false;
        }

        auto size = lengthWithoutTrailer (static_cast<const uint8_t*> (block.getData()), block.getSize());

        if (size > 0)
        {
            wait (200);
            if (threadShouldExit())
                break;

            slot.applyState (block.getData(), (int) size);
        }
    }

    const juce::ScopedLock sl (lock);
    active = false;
}

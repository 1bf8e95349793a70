#pragma once

#include "MProcessorSlot.h"

#include <juce_core/juce_core.h>

/** Applies received states, one at a time; a state that arrives meanwhile replaces the one still waiting.
    (Its thread name is "Mirvo TQ Set State".) The bytes are copied once, out of the control pipe's buffer,
    which the next command reuses; the processor in the slot reads them from that copy on this thread, and
    its structural job puts what was read in place. */
class MThreadState : public juce::Thread
{
public:
    explicit MThreadState (MProcessorSlot& s) : juce::Thread ("Mirvo TQ Set State"), slot (s) {}

    /** Copies the block (the one copy of a state on its way in) and makes sure the thread runs to apply it. */
    void submit (const void* data, size_t size);
    void run() override;

    /** True while a state waits or is being applied. */
    bool isBusy() const;
    /** Someone waits for the state to be applied (the shell's snapshot): it goes without its pause. */
    void hurry()   { notify(); }

    /** Drops a trailing "MACP" record: the last 9 bytes of a block longer than 8 bytes ending in "MACP". */
    static size_t lengthWithoutTrailer (const uint8_t* data, size_t size);

private:
    MProcessorSlot& slot;
    mutable juce::CriticalSection lock;
    juce::MemoryBlock pending;
    bool hasPending = false, active = false;
};

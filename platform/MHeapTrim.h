#pragma once

/** Hands the heap's free pages back to the system. The C library keeps what a program freed for later
    allocations, and a freed block between live ones never goes back by itself: after the engine's start-up
    and each structural change (banks, states and editor panels built and let go) that is several MB the
    process would go on holding. Takes the allocator's locks for a moment: not for the audio thread. */
namespace MHeapTrim
{
    void releaseFreePages() noexcept;
}

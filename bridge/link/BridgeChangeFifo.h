#pragma once

#include "BridgeParamChange.h"

#include <juce_core/juce_core.h>
#include <vector>

/** Parameter changes handed from the threads that report them to the one thread that sends or replays
    them, in order.

    Bounded: it holds at most its capacity and allocates nothing after construction, so an audio thread
    may add and take; a change that finds it full is dropped (and counted). Any number of threads may add
    at once (a short spin lock keeps them apart); one thread takes. */
class BridgeChangeFifo
{
public:
    explicit BridgeChangeFifo (int capacity = BridgeChangeList::maxCount);

    /** False (and the change is dropped) when the fifo is full. */
    bool add (BridgeParamChange);
    bool add (int index, float value)   { return add (BridgeParamChange { value, (int32_t) index }); }

    /** Moves up to maxCount of the oldest changes to the end of out. Returns how many. */
    int takeInto (std::vector<BridgeParamChange>& out, int maxCount = BridgeChangeList::maxCount);

    /** Drops every change. Only the taking thread, or while no thread adds. */
    void clear();

    int getNumReady() const;
    int getCapacity() const noexcept     { return fifo.getTotalSize() - 1; }
    /** Changes dropped because the fifo was full. */
    int getNumDropped() const noexcept   { return dropped.load(); }

private:
    juce::AbstractFifo fifo;
    std::vector<BridgeParamChange> slots;
    juce::SpinLock addLock;
    std::atomic<int> dropped { 0 };
};

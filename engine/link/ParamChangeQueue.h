#pragma once

#include "wire/EngineParamChange.h"

#include <juce_core/juce_core.h>
#include <vector>

/** Parameter changes collected on any thread and sent with the next block.

    Appends come from the message thread, the audio thread and workers at once, so they take a short lock;
    the audio thread swaps the filled array out under the same lock. With coalescing (the shell's use), the
    queue keeps only the newest value per index, so its count never exceeds the number of indices. */
class ParamChangeQueue
{
public:
    /** numIndicesToCoalesce > 0: one entry per index in 0..n-1 (others are dropped). 0: every change kept. */
    explicit ParamChangeQueue (int numIndicesToCoalesce = 0, size_t reserve = 1024);

    void append (EngineParamChange change);
    void append (int index, float value)    { append (EngineParamChange { value, (int32_t) index }); }

    /** Moves every queued change into out (oldest first) and leaves the queue empty. out keeps its capacity. */
    void takeAll (std::vector<EngineParamChange>& out);

    /** Drops every queued change. */
    void clear();

    size_t size() const;

private:
    mutable juce::SpinLock lock;
    std::vector<EngineParamChange> pending;
    std::vector<int32_t> slotOfIndex;   // coalescing: position in pending, or -1
    const int numCoalesced;
};

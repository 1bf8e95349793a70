/*
 * A bounded queue in which fifo hands out the indices and slots holds the changes. Adders take
 * turns through addLock; takeInto runs without it and relies on being the only reader.
 */
#include "BridgeChangeFifo.h"

// The framework's fifo keeps one slot free to tell full from empty.
BridgeChangeFifo::BridgeChangeFifo (int capacity)
    : fifo (juce::jmax (1, capacity) + 1), slots ((size_t) juce::jmax (1, capacity) + 1)
{
}

bool BridgeChangeFifo::add (BridgeParamChange change)
{
    const juce::SpinLock::ScopedLockType sl (addLock);
    // Declared after the lock, so the write is published before the next adder gets in.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        dropped.fetch_add (1);
        return false;
    }
    slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = change;
    return true;
}

int BridgeChangeFifo::takeInto (std::vector<BridgeParamChange>& out, int maxCount)
{
    const auto scope = fifo.read (juce::jmax (0, maxCount));
    // The slots are freed when scope ends, after the copying, so no adder overwrites them early.
    scope.forEach ([&] (int index) { out.push_back (slots[(size_t) index]); });
    return scope.blockSize1 + scope.blockSize2;
}

void BridgeChangeFifo::clear()
{
    fifo.reset();
}

int BridgeChangeFifo::getNumReady() const
{
    return fifo.getNumReady();
}

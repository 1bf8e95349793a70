/*
 * Forwards each pipe call to one of two members, memory or fifo, by asking usesSharedMemory() at
 * the time of the call. The choice therefore belongs before createNewPipe or openExisting, since
 * changing it closes both members. close and setPeerProcess reach both, whichever is chosen.
 */
#include "MLinkPipe.h"

void MLinkPipe::useSharedMemory (bool shouldUse)
{
    if (shouldUse == usesSharedMemory())
        return;
    // Closing comes before the switch, so no pipe stays open in the member that later calls no
    // longer reach.
    close();
    shared.store (shouldUse, std::memory_order_relaxed);
}

bool MLinkPipe::createNewPipe (const juce::String& name)
{
    return usesSharedMemory() ? memory.createNewPipe (name) : fifo.createNewPipe (name);
}

bool MLinkPipe::openExisting (const juce::String& name)
{
    return usesSharedMemory() ? memory.openExisting (name) : fifo.openExisting (name);
}

bool MLinkPipe::isOpen() const
{
    return usesSharedMemory() ? memory.isOpen() : fifo.isOpen();
}

void MLinkPipe::close()
{
    memory.close();
    fifo.close();
}

int MLinkPipe::read (void* dest, int maxBytes, int timeOutMs)
{
    return usesSharedMemory() ? memory.read (dest, maxBytes, timeOutMs) : fifo.read (dest, maxBytes, timeOutMs);
}

int MLinkPipe::readSome (void* dest, int maxBytes, int timeOutMs)
{
    return usesSharedMemory() ? memory.readSome (dest, maxBytes, timeOutMs) : fifo.readSome (dest, maxBytes, timeOutMs);
}

int MLinkPipe::write (const void* source, int numBytes, int timeOutMs)
{
    return usesSharedMemory() ? memory.write (source, numBytes, timeOutMs) : fifo.write (source, numBytes, timeOutMs);
}

juce::String MLinkPipe::getName() const
{
    return usesSharedMemory() ? memory.getName() : fifo.getName();
}

void MLinkPipe::setPeerProcess (MChildProcess* peer)
{
    // Both are told, so the peer still holds after a later useSharedMemory.
    fifo.setPeerProcess (peer);
    memory.setPeerProcess (peer);
}

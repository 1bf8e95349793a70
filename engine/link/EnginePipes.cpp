/*
 * Brings up or closes one end's pipes in the order of the suffixes. Both ends must pass the same
 * identifier, because the pipe names are built from it.
 */
#include "EnginePipes.h"

bool EnginePipes::create (const juce::String& identifier, const Set& channels)
{
    for (int i = 0; i < count; ++i)
    {
        channels[(size_t) i]->discardPending();
        // Chosen before the pipe is made; open makes the same choice at the same index.
        channels[(size_t) i]->pipe.useSharedMemory (i == audioPipe);
        if (! channels[(size_t) i]->pipe.createNewPipe (identifier + suffixes[i]))
        {
            close (channels);
            return false;
        }
    }
    return true;
}

bool EnginePipes::open (const juce::String& identifier, const Set& channels)
{
    for (int i = 0; i < count; ++i)
    {
        channels[(size_t) i]->discardPending();
        channels[(size_t) i]->pipe.useSharedMemory (i == audioPipe);
        // Unlike create, a failure here leaves the pipes opened so far to close.
        if (! channels[(size_t) i]->pipe.openExisting (identifier + suffixes[i]))
            return false;
    }
    return true;
}

void EnginePipes::close (const Set& channels)
{
    for (auto* c : channels)
        c->pipe.close();
}

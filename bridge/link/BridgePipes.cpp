/*
 * Opens, closes and watches the link's three pipes as a group. Each operation walks the same
 * array, which fixes the order in which pipes are created and opened, and reaches its channel
 * through channel().
 */
#include "BridgePipes.h"
#include "BridgeProtocol.h"

namespace
{
    constexpr BridgePipes::Which all[] = { BridgePipes::Which::stream, BridgePipes::Which::command,
                                           BridgePipes::Which::ping };
}

EngineChannel& BridgePipes::channel (Which w)
{
    // Any value other than command or ping, Which::none included, selects the stream channel.
    return w == Which::command ? command : (w == Which::ping ? ping : stream);
}

juce::String BridgePipes::nameOf (const juce::String& linkId, Which w)
{
    const char* suffix = w == Which::command ? BridgeProtocol::commandSuffix
                       : w == Which::ping    ? BridgeProtocol::pingSuffix
                                             : BridgeProtocol::streamSuffix;
    return linkId + suffix;
}

bool BridgePipes::create (const juce::String& linkId)
{
    for (auto w : all)
    {
        channel (w).discardPending();
        if (! channel (w).pipe.createNewPipe (nameOf (linkId, w)))
        {
            // Closes all three, so a failed create() leaves no pipe of this link behind.
            close();
            return false;
        }
    }
    return true;
}

BridgePipes::Which BridgePipes::open (const juce::String& linkId)
{
    for (auto w : all)
    {
        channel (w).discardPending();
        // Unlike create(), this does not close the pipes opened before the failing one; that is
        // left to the caller's close().
        if (! channel (w).pipe.openExisting (nameOf (linkId, w)))
            return w;
    }
    return Which::none;
}

void BridgePipes::close()
{
    for (auto w : all)
    {
        channel (w).pipe.close();
        channel (w).discardPending();
    }
}

void BridgePipes::setPeerProcess (MChildProcess* process)
{
    for (auto w : all)
        channel (w).pipe.setPeerProcess (process);
}

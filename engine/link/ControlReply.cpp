/*
 * Sends and receives the control replies over an EngineChannel. A value, text or number travels as
 * a small wire record that is wrapped on sending and unwrapped on receiving, while a state or
 * snapshot travels as a sized block through the channel's buffer.
 */
#include "ControlReply.h"
#include "EngineProtocol.h"
#include "wire/EngineChannel.h"
#include "wire/EngineString.h"
#include "wire/LinkBytes.h"
#include "wire/LinkScalar.h"

#include <utility>

namespace
{
    /** Receives the wire record a reply travels as and takes its one field. */
    template <typename Wire, typename Field>
    bool receiveWireField (EngineChannel& channel, int timeOutMs, Field Wire::* field, Field& into)
    {
        // Received into a local record, so a failed receive leaves the caller's field as it was.
        Wire reply;
        if (! channel.receive (reply, timeOutMs))
            return false;
        into = std::move (reply.*field);
        return true;
    }
}

bool ValueReply::send (EngineChannel& channel, int timeOutMs) const
{
    return channel.send (ParameterValueReply { value }, timeOutMs);
}

bool ValueReply::receive (EngineChannel& channel, int timeOutMs)
{
    return receiveWireField (channel, timeOutMs, &ParameterValueReply::value, value);
}

bool TextReply::send (EngineChannel& channel, int timeOutMs) const
{
    return channel.send (EngineString { text }, timeOutMs);
}

bool TextReply::receive (EngineChannel& channel, int timeOutMs)
{
    return receiveWireField (channel, timeOutMs, &EngineString::text, text);
}

bool NumberReply::send (EngineChannel& channel, int timeOutMs) const
{
    return channel.send (LinkInt16 { value }, timeOutMs);
}

bool NumberReply::receive (EngineChannel& channel, int timeOutMs)
{
    return receiveWireField (channel, timeOutMs, &LinkInt16::value, value);
}

bool StateReply::send (EngineChannel& channel, int timeOutMs) const
{
    return channel.writeBlock (bytes.data(), bytes.size(), timeOutMs);
}

bool StateReply::receive (EngineChannel& channel, int timeOutMs)
{
    if (! channel.readBlock (timeOutMs, EngineProtocol::maxStateBytes))
        return false;

    // Clearing before the swap hands the channel an empty vector, not the bytes of an earlier
    // state.
    bytes.clear();
    bytes.swap (channel.buffer);
    return true;
}

bool SnapshotReply::send (EngineChannel& channel, int timeOutMs) const
{
    std::vector<uint8_t> block;
    // Without a snapshot the block stays empty and a count of 0 is sent, so the shell gets its
    // answer at once.
    if (snapshot.has_value())
    {
        LinkWriter w (block);
        snapshot->write (w);
    }
    return channel.writeBlock (block.data(), block.size(), timeOutMs);
}

bool SnapshotReply::receive (EngineChannel& channel, int timeOutMs)
{
    // Reset first, so no failure below can leave an earlier snapshot looking like the new one.
    snapshot.reset();
    if (! channel.readBlock (timeOutMs, EngineProtocol::maxStateBytes))
        return false;

    if (channel.buffer.empty())
        return true;   // the engine is not ready

    // Decoded into a local, so a block that fails halfway never shows in snapshot.
    EngineSnapshot decoded;
    if (! decoded.readBlock (channel.buffer.data(), channel.buffer.size()))
        return false;

    snapshot = std::move (decoded);
    return true;
}

#pragma once

#include "EngineCommands.h"
#include "EngineSnapshot.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <optional>
#include <vector>

class EngineChannel;

/** The engine's answer to a control command, as the record the command's entry in EngineCommands::all names
    (ControlReply<kind>): the engine's server sends it and the shell receives it, both through this one
    definition, so neither end can answer or read in another shape than the entry says.

    Every record has send (the engine's end) and receive (the shell's end), each with its own time-out.
    receive is false when the reply did not arrive whole in time or is not of the record's shape; the
    stream may then be out of step and the reader must give up on the link. */
template <EngineCommands::Reply kind>
struct ControlReply;

/** The commands answered with nothing: no bytes travel. */
template <>
struct ControlReply<EngineCommands::Reply::nothing>
{
    static constexpr auto kind = EngineCommands::Reply::nothing;

    bool send (EngineChannel&, int) const   { return true; }
    bool receive (EngineChannel&, int)      { return true; }
};

/** A parameter's value: float32. */
template <>
struct ControlReply<EngineCommands::Reply::float32>
{
    static constexpr auto kind = EngineCommands::Reply::float32;
    float value = 0;

    bool send (EngineChannel&, int timeOutMs) const;
    bool receive (EngineChannel&, int timeOutMs);
};

/** A name, label or text: an EngineString (int16 count 0..1024, then the UTF-8 bytes). */
template <>
struct ControlReply<EngineCommands::Reply::text>
{
    static constexpr auto kind = EngineCommands::Reply::text;
    juce::String text;

    bool send (EngineChannel&, int timeOutMs) const;
    bool receive (EngineChannel&, int timeOutMs);
};

/** The current program, or the quit reply (0): int16. */
template <>
struct ControlReply<EngineCommands::Reply::int16>
{
    static constexpr auto kind = EngineCommands::Reply::int16;
    int16_t value = 0;

    bool send (EngineChannel&, int timeOutMs) const;
    bool receive (EngineChannel&, int timeOutMs);
};

/** The engine's state: a sized block (int32 count 0..EngineProtocol::maxStateBytes, then the bytes); none
    while the engine is not ready. */
template <>
struct ControlReply<EngineCommands::Reply::sizedBlock>
{
    static constexpr auto kind = EngineCommands::Reply::sizedBlock;
    std::vector<uint8_t> bytes;

    /** timeOutMs is the count's; the bytes come in slices. */
    bool send (EngineChannel&, int timeOutMs) const;
    /** The bytes are moved out of the channel's buffer: a state can be most of a megabyte, of no use to the
        channel once it has been read. */
    bool receive (EngineChannel&, int timeOutMs);
};

/** Everything a host reads at once: a sized block that holds one whole EngineSnapshot record, or an empty
    one while the engine is not ready (no snapshot). A block that holds anything else is of the wrong shape. */
template <>
struct ControlReply<EngineCommands::Reply::snapshot>
{
    static constexpr auto kind = EngineCommands::Reply::snapshot;
    std::optional<EngineSnapshot> snapshot;

    /** timeOutMs is the count's; the bytes come in slices. */
    bool send (EngineChannel&, int timeOutMs) const;
    /** snapshot stays empty unless the block decoded whole. */
    bool receive (EngineChannel&, int timeOutMs);
};

/** The record of a command's reply, by its entry. */
template <EngineCommand code>
using ReplyTo = ControlReply<EngineCommands::replyOf<code>>;

using NoReply = ControlReply<EngineCommands::Reply::nothing>;
using ValueReply = ControlReply<EngineCommands::Reply::float32>;
using TextReply = ControlReply<EngineCommands::Reply::text>;
using NumberReply = ControlReply<EngineCommands::Reply::int16>;
using StateReply = ControlReply<EngineCommands::Reply::sizedBlock>;
using SnapshotReply = ControlReply<EngineCommands::Reply::snapshot>;

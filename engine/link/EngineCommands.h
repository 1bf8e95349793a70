#pragma once

#include <cstdint>

/** One byte on the control pipe, sent by the shell. What follows it and what the engine answers: the
    table EngineCommands::all below. */
enum class EngineCommand : uint8_t
{
    getParameterValue = 12,
    getParameterName  = 13,
    getParameterLabel = 14,
    getParameterText  = 15,
    setState          = 16,
    getState          = 17,
    ping              = 18,
    getProgramName    = 19,
    getCurrentProgram = 20,
    setCurrentProgram = 21,
    openEditor        = 22,
    quit              = 23,
    closeEditor       = 24,
    filesDropped      = 25,
    getSnapshot       = 26    // everything a host reads at once: EngineSnapshot
};

/** The control pipe's requests and replies, and the time-outs both ends use on it. */
namespace EngineCommands
{
    /** What the shell sends after the command byte. */
    enum class Request : uint8_t
    {
        nothing,
        index,          // LinkInt16
        sizedBlock,     // BlockCount, then the bytes (EngineChannel::writeBlock)
        countedBytes    // LinkInt16 count, then that many UTF-8 bytes (read and dropped)
    };

    /** What the engine answers: each kind is a record of its own, ControlReply<kind> (ControlReply.h), which
        both ends send and receive it through. */
    enum class Reply : uint8_t
    {
        nothing,
        float32,        // a parameter's value
        text,           // EngineString
        int16,          // LinkInt16
        sizedBlock,     // BlockCount, then the state's bytes
        snapshot        // BlockCount, then one EngineSnapshot record
    };

    // Time-outs of the shell's end.
    constexpr int shellCommandMs = 2000;       // the command byte, its argument, and a value or text reply
    constexpr int shellMaxBusyWaits = 4000;    // 1 ms waits for a pipe another thread holds
    constexpr int shellGetStateCountMs = 8000;
    constexpr int shellSetStateCountMs = 2000;
    constexpr int shellQuitReplyMs = 4000;
    /** The snapshot's count: the engine first lets a state or structural change it is applying settle. */
    constexpr int shellSnapshotCountMs = 15000;

    // Time-outs of the engine's end.
    constexpr int engineCommandWaitMs = 1000;  // waiting for the next command; a time-out only waits again
    constexpr int engineIndexMs = 1000;
    constexpr int engineValueReplyMs = 2000;
    constexpr int engineTextReplyMs = 1000;
    constexpr int engineStateCountMs = 400;    // reading a setState block's count
    constexpr int engineStateReplyCountMs = 100;
    constexpr int engineProgramReplyMs = 2000;
    constexpr int engineDroppedFilesMs = 2000;
    constexpr int engineQuitReplyMs = 2000;
    /** How long a snapshot waits for a state being applied and the structural jobs to finish; a shorter
        bound than the shell's, so the shell always gets its answer. */
    constexpr int engineSnapshotSettleMs = 10000;

    struct Info
    {
        EngineCommand code;
        Request request;
        Reply reply;
    };

    /** Every command: what follows the code, and what comes back. */
    constexpr Info all[] = {
        { EngineCommand::getParameterValue, Request::index,        Reply::float32 },
        { EngineCommand::getParameterName,  Request::index,        Reply::text },
        { EngineCommand::getParameterLabel, Request::index,        Reply::text },
        { EngineCommand::getParameterText,  Request::index,        Reply::text },
        { EngineCommand::setState,          Request::sizedBlock,   Reply::nothing },
        { EngineCommand::getState,          Request::nothing,      Reply::sizedBlock },
        { EngineCommand::ping,              Request::nothing,      Reply::nothing },
        { EngineCommand::getProgramName,    Request::index,        Reply::text },
        { EngineCommand::getCurrentProgram, Request::nothing,      Reply::int16 },
        { EngineCommand::setCurrentProgram, Request::index,        Reply::nothing },
        { EngineCommand::openEditor,        Request::nothing,      Reply::nothing },
        { EngineCommand::quit,              Request::nothing,      Reply::int16 },   // 0, after the teardown
        { EngineCommand::closeEditor,       Request::nothing,      Reply::nothing },
        { EngineCommand::filesDropped,      Request::countedBytes, Reply::nothing },
        { EngineCommand::getSnapshot,       Request::nothing,      Reply::snapshot },
    };

    /** The table's entry for a received byte, or nullptr for a byte that is no command (ignored). */
    constexpr const Info* find (uint8_t code)
    {
        for (const auto& c : all)
            if ((uint8_t) c.code == code)
                return &c;
        return nullptr;
    }

    /** The reply a command's entry names, for code that is typed by it (ReplyTo in ControlReply.h); a code
        with no entry does not compile. */
    template <EngineCommand code>
    constexpr Reply replyOf = find ((uint8_t) code)->reply;

    /** True when the command's entry says this request follows it: each of the shell's senders writes one
        request shape, and a command of another shape it refuses. */
    constexpr bool takes (EngineCommand code, Request request)
    {
        const auto* c = find ((uint8_t) code);
        return c != nullptr && c->request == request;
    }

    /** True when the command's entry says this reply comes back: the shell reads a reply only as the record
        its command's entry names. */
    constexpr bool answers (EngineCommand code, Reply reply)
    {
        const auto* c = find ((uint8_t) code);
        return c != nullptr && c->reply == reply;
    }
}

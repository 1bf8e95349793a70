// The shell's reading of the engine's answers: the fuzz input is what the engine sent on the control pipe and on
// the state-poll pipe before it went. Its first byte counts the requests (up to 15) and the bytes after it pick
// each one's command from the command table (low four bits: any command, its request and its reply as the table
// says, or the state poll) and its index (high four bits); an index of 15 reads the reply as a record of
// another kind than the table names, which the reader must refuse. The rest is the engine's side of both pipes.
// Every reply is read through the typed readers (ControlReply) as the shell's senders read it; a reader that
// gives nothing must have failed the link.
#include "engine/link/ControlReply.h"
#include "shell/StateCache.h"
#include "tests/support/FuzzPipeFeed.h"
#include "tests/support/RunningEngineLink.h"

#include <iterator>

namespace
{
    using namespace EngineCommands;

    /** A reply read for nothing, or refused, with the link still up: the shell would go on out of step. */
    void expectAnswerOrFailure (bool answered, const EngineLink& link)
    {
        if (! answered && ! link.hasFailed())
            __builtin_trap();
    }

    template <Reply kind>
    bool readAs (EngineLink& link)
    {
        ControlReply<kind> reply;
        return link.readReply (reply);
    }

    /** The command's reply read as a record of the kind after the one its entry names: refused, and the link
        failed, whatever the engine sent. */
    void requestWithReaderOfAnotherKind (EngineLink& link, const Info& info)
    {
        if (! link.beginCommand (info.code))
            return;

        constexpr Reply kinds[] = { Reply::nothing, Reply::float32, Reply::text, Reply::int16, Reply::sizedBlock,
                                    Reply::snapshot };
        static_assert (std::size (kinds) == (size_t) Reply::snapshot + 1, "every kind of reply");
        bool read = true;
        switch (kinds[((size_t) info.reply + 1) % std::size (kinds)])
        {
            case Reply::nothing:    read = readAs<Reply::nothing> (link); break;
            case Reply::float32:    read = readAs<Reply::float32> (link); break;
            case Reply::text:       read = readAs<Reply::text> (link); break;
            case Reply::int16:      read = readAs<Reply::int16> (link); break;
            case Reply::sizedBlock: read = readAs<Reply::sizedBlock> (link); break;
            case Reply::snapshot:   read = readAs<Reply::snapshot> (link); break;
        }
        link.endCommand();

        if (read || ! link.hasFailed())
            __builtin_trap();
    }

    /** One request as the shell's senders make it, by the command's entry in the table. */
    void request (EngineLink& link, const Info& info, int16_t index, StateCache& cache)
    {
        switch (info.reply)
        {
            case Reply::float32:
            {
                const auto value = link.requestParameterValue (index);
                expectAnswerOrFailure (value.has_value(), link);
                return;
            }
            case Reply::text:
                (void) link.requestString (info.code, index).length();
                return;
            case Reply::int16:
                expectAnswerOrFailure (link.sendCommandReadShort (info.code).has_value(), link);
                return;
            case Reply::snapshot:
                // As the parameter refresh reads it: every field of a snapshot that decoded is used.
                if (const auto snapshot = link.requestSnapshot())
                {
                    for (const auto& p : snapshot->parameters)
                        (void) (p.name.length() + p.label.length() + (int) p.value);
                    (void) snapshot->programNames.joinIntoString ("|").length();
                }
                return;
            case Reply::sizedBlock:
            {
                // As the processor's getStateInformation reads the state.
                if (! link.beginCommand (info.code))
                    return;
                StateReply state;
                const bool read = link.readReply (state, shellGetStateCountMs);
                if (read && ! state.bytes.empty())
                    cache.add (state.bytes.data(), state.bytes.size());
                link.endCommand();
                expectAnswerOrFailure (read, link);
                return;
            }
            case Reply::nothing:
                break;
        }

        if (info.request == Request::sizedBlock)
        {
            const uint8_t state[] = { 1, 2, 3 };
            if (link.beginCommand (info.code))
            {
                if (! link.control.writeBlock (state, sizeof (state), shellSetStateCountMs))
                    link.abandon();
                link.endCommand();
            }
        }
        else if (info.request == Request::index)
            link.sendCommandWithShort (info.code, index);
        else if (info.request == Request::countedBytes)
            link.sendDroppedFile ("/tmp/dropped.fxb");
        else if (info.request == Request::nothing)
            link.sendCommand (info.code);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t count = juce::jmin ((size_t) (data[0] & 15), size - 1);
    const uint8_t* picks = data + 1;
    data += 1 + count;
    size -= 1 + count;

    static RunningEngineLink running;
    if (! running.ready())
        __builtin_trap();   // the rig itself is broken: no run would mean anything
    auto& link = running.link;
    const FuzzPipeFeed control (link.control, data, size);
    const FuzzPipeFeed state (link.state, data, size);
    StateCache cache;

    for (size_t i = 0; i < count; ++i)
    {
        const auto pick = (size_t) picks[i] % (std::size (all) + 1);
        const int index = picks[i] >> 4;
        if (pick < std::size (all) && index == 15)
        {
            requestWithReaderOfAnotherKind (link, all[pick]);
            continue;
        }
        if (pick < std::size (all))
        {
            request (link, all[pick], (int16_t) index, cache);
            continue;
        }

        // The state poll, as the processor's poll thread reads it.
        if (link.state.writeByte (EngineProtocol::statePoll, EngineTimeOuts::shellPollMs)
              && link.state.readBlock (EngineTimeOuts::shellPollMs, EngineProtocol::maxStateBytes)
              && ! link.state.buffer.empty())
            cache.add (link.state.buffer.data(), link.state.buffer.size());
    }

    if (const auto newest = cache.getNewest(); newest != nullptr && (newest->isEmpty() || newest->getSize() > size))
        __builtin_trap();   // a state only from bytes the engine sent
    return 0;
}

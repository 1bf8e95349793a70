// The shell's reading of the engine's answers: the fuzz input is what the engine sent on the control pipe and on
// the state-poll pipe before it went. Its first byte counts the requests (up to 15) and the bytes after it pick
// each one's command from the command table (any command, its request and its reply as the table says) or the
// state poll; the rest is the engine's side of both pipes.
#include "engine/link/EngineCommands.h"
#include "shell/EngineLink.h"
#include "shell/StateCache.h"
#include "tests/support/FuzzPipeFeed.h"

#include <unistd.h>

#include <iterator>

namespace
{
    /** The link's engine: a child that only runs (the replies come from the feeds), ended with the fuzzer. The
        link sends commands only while its engine runs. */
    struct RunningLink
    {
        /** A failed command byte kills the engine, as the shell does: the next run starts another. */
        EngineLink& ready()
        {
            if (! link.process.isRunning()
                  && ! link.process.start ({ "/usr/bin/tail", "-f", "/dev/null", "--pid=" + juce::String (getpid()) }))
                __builtin_trap();
            link.beginGeneration();   // the last run's failure was another engine's
            return link;
        }
        ~RunningLink() { link.process.kill(); }
        EngineLink link;
    };

    using namespace EngineCommands;

    /** One request as the shell's senders make it, by the command's entry in the table. */
    void request (EngineLink& link, const Info& info, int16_t index, StateCache& cache)
    {
        switch (info.reply)
        {
            case Reply::float32:
                if (const auto value = link.requestParameterValue (index))
                    (void) *value;
                return;
            case Reply::text:
                (void) link.requestString (info.code, index).length();
                return;
            case Reply::int16:
                (void) link.sendCommandReadShort (info.code);
                return;
            case Reply::sizedBlock:
                if (info.code == EngineCommand::getSnapshot)
                {
                    // As the parameter refresh reads it: every field of a snapshot that decoded is used.
                    if (const auto snapshot = link.requestSnapshot())
                    {
                        for (const auto& p : snapshot->parameters)
                            (void) (p.name.length() + p.label.length() + (int) p.value);
                        (void) snapshot->programNames.joinIntoString ("|").length();
                    }
                    return;
                }
                // As the processor's getStateInformation reads the state.
                if (! link.beginCommand (info.code))
                    return;
                if (! link.control.readBlock (shellGetStateCountMs, EngineProtocol::maxStateBytes))
                    link.abandon();
                else if (! link.control.buffer.empty())
                    cache.add (link.control.buffer.data(), link.control.buffer.size());
                link.endCommand();
                return;
            case Reply::nothing:
                break;
            default:
                return;   // a reply of another shape has its own target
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

    static RunningLink running;
    auto& link = running.ready();
    const FuzzPipeFeed control (link.control, data, size);
    const FuzzPipeFeed state (link.state, data, size);
    StateCache cache;

    for (size_t i = 0; i < count; ++i)
    {
        const auto pick = (size_t) picks[i] % (std::size (all) + 1);
        if (pick < std::size (all))
        {
            request (link, all[pick], (int16_t) (picks[i] >> 4), cache);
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

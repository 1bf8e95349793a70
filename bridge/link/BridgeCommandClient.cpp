/*
 * Runs commands over the one command pipe for callers on any thread. begin claims busy and sends
 * the frame, the caller's results are read next, and end reads up to the acknowledgement and
 * releases busy. A begin that returned true must be followed by end, or later callers would poll
 * in vain and finally kill the bridge. The shared frame buffer is filled only while busy is held.
 */
#include "BridgeCommandClient.h"
#include "BridgeCommandFrame.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "wire/EngineChannel.h"
#include "wire/LinkBytes.h"

BridgeCommandClient::BridgeCommandClient (EngineChannel& commandPipe, std::function<bool()> running,
                                          std::function<void()> killBridge)
    : pipe (commandPipe), isRunning (std::move (running)), kill (std::move (killBridge))
{
}

bool BridgeCommandClient::begin (BridgeCommand c, int16_t argument, const void* state, size_t stateSize)
{
    if (! isRunning())
        return false;

    for (int polls = 0;; ++polls)
    {
        // Set anew on each pass, because a failed exchange overwrites it with the value found.
        bool expected = false;
        if (busy.compare_exchange_strong (expected, true))
            break;
        if (polls >= BridgeTimeOuts::engineBusyPolls)
        {
            // The frame in progress never ended: the bridge hangs.
            kill();
            busy.store (false);
            return false;
        }
        juce::Thread::sleep (BridgeTimeOuts::engineBusyPollMs);
        // busy stays as it is here: this caller never claimed it.
        if (! isRunning())
            return false;
    }

    // The bridge may have ended between the last check and the claim; busy is now held by this
    // call and has to be released.
    if (! isRunning())
    {
        busy.store (false);
        return false;
    }

    // The frame (and a state argument) in one write: the time-outs of its fields add up.
    int timeOutMs = BridgeTimeOuts::engineStartMs + BridgeCommands::letterTimeOutMs (c);
    {
        LinkWriter w (frame);
        BridgeCommandFrame::writeStart (w, c, argument);
        const auto kind = BridgeCommands::infoFor (c).argument;
        if (kind == BridgeCommands::Argument::int16)
            timeOutMs += BridgeTimeOuts::commandValueMs;
        else if (kind == BridgeCommands::Argument::state)
        {
            // A state is two fields, its length and its bytes, so its time-out counts twice.
            BridgeCommandFrame::writeState (w, state, stateSize);
            timeOutMs += 2 * BridgeTimeOuts::stateMs;
        }
    }

    if (! pipe.write (frame.data(), frame.size(), timeOutMs))
    {
        // Released here because a caller that gets false does not call end.
        busy.store (false);
        return false;
    }
    return true;
}

bool BridgeCommandClient::end()
{
    bool acknowledged = false;
    while (isRunning())
    {
        uint8_t b = 0;
        if (! pipe.readAll (&b, 1, BridgeTimeOuts::engineAckByteMs))
            break;
        // Other bytes are skipped, so what a failed result read left behind is not taken for the
        // next command's answer.
        if (b == BridgeProtocol::acknowledgement)
        {
            acknowledged = true;
            break;
        }
    }
    // Released without an acknowledgement too, or the next caller would find the pipe in use.
    busy.store (false);
    return acknowledged;
}

bool BridgeCommandClient::exchange (BridgeCommand c, int16_t argument, BridgeCommands::Result expected,
                                    const std::function<bool()>& readResults)
{
    // Each call reads the results the letter's table entry names: a mismatch would shift the pipe's stream.
    jassert (BridgeCommands::infoFor (c).result == expected);
    // A command with results needs a reader, and one without must not have any.
    jassert ((expected == BridgeCommands::Result::nothing) == ! readResults);

    if (! begin (c, argument))
        return false;
    const bool gotResults = ! readResults || readResults();
    // end() stands first so that it runs even when the results failed; the other way round, &&
    // would skip it and leave busy set.
    return end() && gotResults;
}

bool BridgeCommandClient::send (BridgeCommand c, int16_t argument)
{
    return exchange (c, argument, BridgeCommands::Result::nothing, {});
}

int16_t BridgeCommandClient::queryInt16 (BridgeCommand c, int16_t argument)
{
    // This is the answer when begin fails, since the reader is then not called.
    int16_t value = 0;
    BridgeFieldReader::FromChannel fields (pipe);
    exchange (c, argument, BridgeCommands::Result::int16,
              [&] { return fields.readInt16 (value, BridgeTimeOuts::commandValueMs); });
    return value;
}

int32_t BridgeCommandClient::queryInt32 (BridgeCommand c)
{
    int32_t value = 0;
    BridgeFieldReader::FromChannel fields (pipe);
    exchange (c, 0, BridgeCommands::Result::int32,
              [&] { return fields.readInt32 (value, BridgeTimeOuts::commandValueMs); });
    return value;
}

float BridgeCommandClient::queryFloat (BridgeCommand c, int16_t argument)
{
    float value = 0;
    BridgeFieldReader::FromChannel fields (pipe);
    exchange (c, argument, BridgeCommands::Result::float32,
              [&] { return fields.readFloat32 (value, BridgeTimeOuts::commandValueMs); });
    return value;
}

juce::String BridgeCommandClient::queryText (int16_t index)
{
    juce::String text;
    BridgeFieldReader::FromChannel fields (pipe);
    exchange (BridgeCommand::getParameterText, index, BridgeCommands::Result::text,
              [&] { return BridgeCommandFrame::receiveText (fields, text, BridgeTimeOuts::textMs); });
    return text;
}

bool BridgeCommandClient::getState (juce::MemoryBlock& out)
{
    BridgeFieldReader::FromChannel fields (pipe);
    const bool ok = exchange (BridgeCommand::getState, 0, BridgeCommands::Result::state,
                              [&] { return BridgeCommandFrame::receiveState (fields, out, BridgeTimeOuts::stateMs); });
    // A state whose acknowledgement is missing counts as failed too, so out is emptied even if all
    // its bytes arrived.
    if (! ok)
        out.reset();
    return ok;
}

bool BridgeCommandClient::setState (const void* data, size_t size)
{
    // Goes to begin directly, because exchange has no way to pass state bytes. There are no
    // results to read, so end follows at once.
    if (! begin (BridgeCommand::setState, 0, data, size))
        return false;
    return end();
}

#pragma once

#include "BridgeCommand.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

class EngineChannel;

/** The engine's end of the command pipe: one command frame at a time, from any thread.

    A frame is '*', the letter and its argument, the bridge's results, then bytes up to its
    acknowledgement '0'. A thread that finds the pipe in use polls every 10 ms; after 1000 polls the
    bridge is taken to hang and is killed. Nothing is sent while the bridge does not run, and every answer
    then reads as 0 or empty. */
class BridgeCommandClient
{
public:
    /** isRunning tells whether the bridge process runs; kill ends it. Both may be called from any thread. */
    BridgeCommandClient (EngineChannel& commandPipe, std::function<bool()> isRunning, std::function<void()> kill);

    /** Forgets a frame left in progress (a relaunch, with a new pipe). */
    void reset() noexcept   { busy.store (false); }

    /** A command without results; true when it was acknowledged. */
    bool send (BridgeCommand, int16_t argument = 0);

    /** Commands answered with one number: 0 when no answer came. */
    int16_t queryInt16 (BridgeCommand, int16_t argument = 0);
    int32_t queryInt32 (BridgeCommand);
    float queryFloat (BridgeCommand, int16_t argument);

    /** getParameterText: the text, empty when none came. */
    juce::String queryText (int16_t index);

    /** getState: the blob as answered; false (and out empty) when none came whole. */
    bool getState (juce::MemoryBlock& out);
    /** setState with the bytes; true when it was acknowledged. */
    bool setState (const void* data, size_t size);

private:
    /** Takes the pipe and writes the frame's start; false when nothing was sent. */
    bool begin (BridgeCommand, int16_t argument, const void* state = nullptr, size_t stateSize = 0);
    /** Reads up to the acknowledgement and frees the pipe; true when '0' came. */
    bool end();

    /** One frame: start, results read by readResults (when the start went out), acknowledgement. expected is
        the kind of results readResults reads, which must be the letter's in BridgeCommands::all. */
    bool exchange (BridgeCommand, int16_t argument, BridgeCommands::Result expected,
                   const std::function<bool()>& readResults);

    EngineChannel& pipe;
    std::function<bool()> isRunning;
    std::function<void()> kill;
    std::atomic<bool> busy { false };
    std::vector<uint8_t> frame;
};

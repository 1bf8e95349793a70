#pragma once

#include "EngineChannel.h"
#include "EngineProtocol.h"
#include "MChildProcess.h"

#include <atomic>

/** The shell's end of one engine link: the engine child process, its five pipes, and the control-pipe
    command helpers that every thread of the shell uses.

    The control pipe is shared by the host's threads, the timer, the editor and the start thread;
    commandBusy serialises them. Any failure on it sets linkFailed, which makes processing silent and makes the
    processor's timer restart the engine. */
class EngineLink
{
public:
    EngineLink();

    MChildProcess process;
    EngineChannel control, state, audio, image, input;

    std::atomic<bool> linkFailed { false };

    bool isRunning()   { return process.isRunning(); }
    void kill()        { process.kill(); }

    /** Creates the five pipes of a link identifier; false when one cannot be made. */
    bool createPipes (const juce::String& identifier);
    void closePipes();

    /** Waits for the control pipe (1 ms per wait; a ping never waits; after 4000 waits the engine is killed)
        and writes the command byte. True when the caller now owns the pipe and must call endCommand. */
    bool beginCommand (EngineCommand code);
    void endCommand()   { commandBusy.store (false); }

    void sendCommand (EngineCommand code);
    void sendCommandWithShort (EngineCommand code, int16_t value);
    /** The engine's int16 answer, or 0 after a failure. */
    int16_t sendCommandReadShort (EngineCommand code);
    /** The engine's text answer for an index, or empty after a failure. */
    juce::String requestString (EngineCommand code, int16_t index);
    /** The engine's value of a parameter, or 0 after a failure. */
    float requestParameterValue (int16_t index);

    /** With the pipe owned (after beginCommand): reads an EngineString reply. */
    bool readString (juce::String& text);

    static constexpr int commandTimeOutMs = EngineCommands::shellCommandMs;
    static constexpr int maxBusyWaits = EngineCommands::shellMaxBusyWaits;

private:
    void fail()   { linkFailed.store (true); }

    std::atomic<bool> commandBusy { false };

    JUCE_DECLARE_NON_COPYABLE (EngineLink)
};

#pragma once

#include "engine/link/ControlReply.h"
#include "engine/link/EngineProtocol.h"
#include "platform/MChildProcess.h"
#include "wire/EngineChannel.h"

#include <atomic>
#include <mutex>
#include <optional>

/** The shell's end of one engine link: the engine child process, its five pipes, and the control-pipe
    command helpers that every thread of the shell uses.

    The control pipe is shared by the host's threads, the timer, the editor and the start thread;
    commandBusy serialises them. Background work (the parameter-info refresh) takes the pipe one request at a
    time and only while no host call waits for it, and a ping that finds the pipe busy is sent by whoever
    holds it as it lets go, so neither host calls nor the engine's watchdog are starved. Any failure on it marks
    the link failed, which makes processing silent, keeps every further command off the pipe (its stream may be
    shifted) and makes the processor's timer restart the engine.

    Every start makes a new generation of the link. A failure is reported for the generation it happened on,
    and a kill names the generation it is meant for: a thread that finds the old engine dead only after the
    new one has linked neither fails nor kills the new one. */
class EngineLink
{
public:
    EngineLink();

    MChildProcess process;
    EngineChannel control, state, audio, image, input;

    using Generation = uint32_t;

    /** Why a link was given up: what the log says when its engine is replaced. */
    enum class Cause : uint8_t
    {
        linkError,       // a read or write on a pipe failed or ran out of time
        hung,            // the supervisor's watchdog: a block reply owed too long
        refusedState,    // the engine did not take a state it was sent
        engineAsked      // the engine's reply asked for a restart
    };
    static const char* describe (Cause) noexcept;

    /** The generation of the link now in place (a new one at every start). */
    Generation generation() const noexcept      { return current.load(); }
    /** True when the link now in place has failed. Lock-free: read on the audio thread. */
    bool hasFailed() const noexcept             { return failedUpTo.load() >= current.load(); }
    /** Reports a failure of that generation; an older generation's report changes nothing. Lock-free. The
        first report of a generation gives its cause. */
    void fail (Generation, Cause = Cause::linkError) noexcept;
    /** Reports a failure of the link now in place. */
    void failCurrent (Cause cause = Cause::linkError) noexcept   { fail (generation(), cause); }
    /** Kills the engine only when it is still that generation's. */
    void kill (Generation);

    /** Why the engine of the link now in place is being replaced, for the log: it died by itself (with its
        exit code), or the cause the link failed with. Message thread, after the link failed or the process
        ended. */
    juce::String describeEnd();
    /** The start thread, before it replaces the link: from now on only the new generation's failures and
        kills count. Returns the new generation. */
    Generation beginGeneration();

    /** Held by the editor while it uses the image or input pipe (try-locked on the message thread) and by
        the start thread while it replaces the pipes. */
    std::mutex editorPipesLock;

    bool isRunning()   { return process.isRunning(); }

    /** Creates the five pipes of a link identifier; false when one cannot be made. */
    bool createPipes (const juce::String& identifier);
    void closePipes();

    /** Waits for the control pipe (1 ms per wait; a ping never waits; after 4000 waits the command is
        dropped and logged) and writes the command byte. True when the caller now owns the pipe and must call
        endCommand. */
    bool beginCommand (EngineCommand code);
    /** As beginCommand for background work: waits (without a limit and without killing the engine) until the
        pipe is free and no host call waits for it; gives up when the thread is told to exit or the link fails. */
    bool beginBackgroundCommand (EngineCommand code, juce::Thread& background);
    /** Lets go of the pipe, first sending a ping that found it busy. */
    void endCommand();

    /** With the pipe owned: a reply that did not arrive whole leaves the stream shifted, so no further
        command goes until the restart. */
    void abandon()   { failCommand(); }

    /** With the pipe owned (after beginCommand): reads the reply to the command begun, as the record its
        entry in EngineCommands::all names. A reply that did not arrive whole in time, or is not of the
        record's shape, or a record of another kind than the entry names, fails the link as a broken pipe
        does (abandon) and reads false. */
    template <EngineCommands::Reply kind>
    bool readReply (ControlReply<kind>& reply, int timeOutMs = commandTimeOutMs)
    {
        if (EngineCommands::answers (commandCode, kind) && reply.receive (control, timeOutMs))
            return true;
        failCommand();
        return false;
    }

    // The senders below write the request and read the reply as the command's entry says they do; one given
    // a command of another shape sends nothing and fails the link, as a reply of the wrong shape does.

    void sendCommand (EngineCommand code);
    void sendCommandWithShort (EngineCommand code, int16_t value);
    /** The engine's int16 answer; none when the command was dropped or failed. */
    std::optional<int16_t> sendCommandReadShort (EngineCommand code);
    /** The engine's text answer for an index, or empty after a failure. With a background thread the
        request yields to host calls (beginBackgroundCommand). */
    juce::String requestString (EngineCommand code, int16_t index, juce::Thread* background = nullptr);
    /** EngineCommand::filesDropped with one path; a failure only drops it. */
    void sendDroppedFile (const juce::String& path);
    /** The engine's value of a parameter; none when the request was dropped or failed. */
    std::optional<float> requestParameterValue (int16_t index, juce::Thread* background = nullptr);

    /** Everything a host reads, in one transfer; none when the request was dropped or failed, or the engine
        is not ready. The engine answers once a state or a structural change it is applying has settled. */
    std::optional<EngineSnapshot> requestSnapshot (juce::Thread* background = nullptr);

    static constexpr int commandTimeOutMs = EngineCommands::shellCommandMs;
    static constexpr int maxBusyWaits = EngineCommands::shellMaxBusyWaits;

private:
    /** A state the engine did not take is named as such in the log; anything else is a link error. */
    void failCommand()   { fail (commandGeneration, commandCode == EngineCommand::setState ? Cause::refusedState : Cause::linkError); }
    /** beginCommand or beginBackgroundCommand for a sender that writes this request after the code. */
    bool begin (EngineCommand code, EngineCommands::Request request, juce::Thread* background = nullptr);
    bool writeCommandByte (EngineCommand code);

    std::atomic<Generation> current { 1 }, failedUpTo { 0 };
    /** Held while a generation is replaced and while a kill checks its generation, so a kill meant for the
        old engine cannot reach a new one started meanwhile. */
    std::mutex generationLock;
    /** The generation the owner of the control pipe began its command on (only the owner uses it). */
    Generation commandGeneration = 0;
    EngineCommand commandCode = EngineCommand::ping;

    // The cause of the first failure of generation failedUpTo, and the generation the shell killed last.
    std::atomic<Cause> failCause { Cause::linkError };
    std::atomic<Generation> killedGeneration { 0 };

    std::atomic<bool> commandBusy { false };
    /** How long the owner of the pipe may rightly hold it: its command's own longest reply wait. A host call
        waiting behind a snapshot or a state is no sign of a hung engine. */
    std::atomic<int> ownerBoundMs { 0 };
    std::atomic<int> foregroundWaiting { 0 };
    std::atomic<bool> pingOwed { false };

    JUCE_DECLARE_NON_COPYABLE (EngineLink)
};

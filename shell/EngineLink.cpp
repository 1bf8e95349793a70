#include "EngineLink.h"
#include "engine/link/EnginePipes.h"
#include "wire/EngineString.h"
#include "wire/LinkScalar.h"
#include "platform/MLogFile.h"

EngineLink::EngineLink()
{
    // Every wait on a pipe also watches the engine process, so a dead engine ends it at once.
    for (auto* c : { &control, &state, &audio, &image, &input })
        c->pipe.setPeerProcess (&process);
}

bool EngineLink::createPipes (const juce::String& id)
{
    return EnginePipes::create (id, { &control, &state, &audio, &image, &input });
}

void EngineLink::closePipes()
{
    EnginePipes::close ({ &control, &state, &audio, &image, &input });
}

const char* EngineLink::describe (Cause cause) noexcept
{
    switch (cause)
    {
        case Cause::hung:          return "hung: its block reply was owed too long (watchdog)";
        case Cause::refusedState:  return "refused state: it did not take the state it was sent";
        case Cause::engineAsked:   return "it asked for a restart";
        case Cause::linkError:     break;
    }
    return "link error: a pipe read or write failed or ran out of time";
}

void EngineLink::fail (Generation g, Cause cause) noexcept
{
    auto failed = failedUpTo.load();
    while (failed < g)
    {
        if (failedUpTo.compare_exchange_weak (failed, g))
        {
            failCause.store (cause);
            return;
        }
    }
}

void EngineLink::kill (Generation g)
{
    const std::lock_guard<std::mutex> l (generationLock);
    if (g == current.load())
    {
        killedGeneration.store (g);
        process.kill();
    }
}

juce::String EngineLink::describeEnd()
{
    // An engine that ended without the shell killing it died by itself (a crash, or killed from outside):
    // that is the cause, whatever failure its end showed as on a pipe first.
    if (killedGeneration.load() != generation() && ! process.isRunning())
    {
        const int code = process.getExitCode();
        return code > 128 ? "dead: it ended by signal " + juce::String (code - 128)
                          : "dead: it exited with code " + juce::String (code);
    }

    return describe (failCause.load());
}

EngineLink::Generation EngineLink::beginGeneration()
{
    const std::lock_guard<std::mutex> l (generationLock);
    return ++current;
}

bool EngineLink::beginCommand (EngineCommand code)
{
    if (! process.isRunning() || hasFailed())
        return false;

    if (code == EngineCommand::ping)
    {
        if (commandBusy.exchange (true))
        {
            pingOwed.store (true);
            return false;
        }
        return writeCommandByte (code);
    }

    struct Waiting
    {
        explicit Waiting (std::atomic<int>& n) : count (n) { ++count; }
        ~Waiting() { --count; }
        std::atomic<int>& count;
    } waiting (foregroundWaiting);

    for (int waits = 0; commandBusy.exchange (true); ++waits)
    {
        // Another thread of the shell holds the pipe, and each of its reads and writes has its own time-out:
        // a busy pipe says nothing about the engine, whose hang is the watchdog's to decide. The command is
        // dropped, as a failed one is, and the engine kept.
        if (waits >= maxBusyWaits + ownerBoundMs.load())
        {
            MLogFile::write ("shell", "control pipe busy for " + juce::String (waits) + " waits of 1 ms: command "
                                      + juce::String ((int) code) + " dropped, the engine is kept");
            return false;
        }

        if (! process.isRunning() || hasFailed())
            return false;

        juce::Thread::sleep (1);
    }

    return writeCommandByte (code);
}

bool EngineLink::beginBackgroundCommand (EngineCommand code, juce::Thread& background)
{
    for (;;)
    {
        if (background.threadShouldExit() || ! process.isRunning() || hasFailed())
            return false;

        if (foregroundWaiting.load() == 0 && ! pingOwed.load() && ! commandBusy.exchange (true))
            return writeCommandByte (code);

        background.wait (1);
    }
}

bool EngineLink::writeCommandByte (EngineCommand code)
{
    // The pipe is owned now: whatever fails from here on failed on this generation's link.
    commandGeneration = generation();
    commandCode = code;
    ownerBoundMs.store (code == EngineCommand::getSnapshot ? EngineCommands::shellSnapshotCountMs
                      : code == EngineCommand::getState    ? EngineCommands::shellGetStateCountMs
                                                           : 0);

    if (! control.writeByte ((uint8_t) code, commandTimeOutMs))
    {
        failCommand();
        kill (commandGeneration);
        ownerBoundMs.store (0);
        commandBusy.store (false);
        return false;
    }

    return true;
}

void EngineLink::endCommand()
{
    if (pingOwed.exchange (false) && ! hasFailed()
        && ! control.writeByte ((uint8_t) EngineCommand::ping, commandTimeOutMs))
        failCommand();

    ownerBoundMs.store (0);
    commandBusy.store (false);
}

bool EngineLink::begin (EngineCommand code, EngineCommands::Request request, juce::Thread* background)
{
    // The engine reads what follows the code as the command's entry says: written otherwise, it would take
    // the stream out of step.
    if (! EngineCommands::takes (code, request))
    {
        failCurrent();
        return false;
    }

    return background != nullptr ? beginBackgroundCommand (code, *background) : beginCommand (code);
}

void EngineLink::sendCommand (EngineCommand code)
{
    if (! begin (code, EngineCommands::Request::nothing))
        return;

    NoReply reply;
    readReply (reply);
    endCommand();
}

void EngineLink::sendCommandWithShort (EngineCommand code, int16_t value)
{
    if (! begin (code, EngineCommands::Request::index))
        return;

    NoReply reply;
    if (! control.send (LinkInt16 { value }, commandTimeOutMs))
        failCommand();
    else
        readReply (reply);

    endCommand();
}

void EngineLink::sendDroppedFile (const juce::String& path)
{
    if (! begin (EngineCommand::filesDropped, EngineCommands::Request::countedBytes))
        return;

    // A failed write only drops the path.
    NoReply reply;
    if (control.send (EngineString { path }, commandTimeOutMs))
        readReply (reply);
    endCommand();
}

std::optional<int16_t> EngineLink::sendCommandReadShort (EngineCommand code)
{
    if (! begin (code, EngineCommands::Request::nothing))
        return {};

    NumberReply reply;
    const bool ok = readReply (reply);
    endCommand();
    return ok ? std::optional<int16_t> (reply.value) : std::nullopt;
}

juce::String EngineLink::requestString (EngineCommand code, int16_t index, juce::Thread* background)
{
    if (! begin (code, EngineCommands::Request::index, background))
        return {};

    // The text stays empty unless the reply was read.
    TextReply reply;
    if (! control.send (LinkInt16 { index }, commandTimeOutMs))
        failCommand();
    else
        readReply (reply);

    endCommand();
    return reply.text;
}

std::optional<float> EngineLink::requestParameterValue (int16_t index, juce::Thread* background)
{
    if (! begin (EngineCommand::getParameterValue, EngineCommands::Request::index, background))
        return {};

    ValueReply reply;
    bool ok = control.send (LinkInt16 { index }, commandTimeOutMs);
    if (! ok)
        failCommand();
    else
        ok = readReply (reply);

    endCommand();
    return ok ? std::optional<float> (reply.value) : std::nullopt;
}

std::optional<EngineSnapshot> EngineLink::requestSnapshot (juce::Thread* background)
{
    if (! begin (EngineCommand::getSnapshot, EngineCommands::Request::nothing, background))
        return {};

    // An empty block (the engine is not ready) is only no snapshot; one that does not hold a whole snapshot
    // fails the link like a reply that did not come.
    SnapshotReply reply;
    readReply (reply, EngineCommands::shellSnapshotCountMs);
    endCommand();
    return std::move (reply.snapshot);
}

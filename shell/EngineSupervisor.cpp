#include "EngineSupervisor.h"
#include "platform/MExecutableFile.h"
#include "platform/MLogFile.h"
#include "platform/MMonotonicClock.h"
#include "platform/MNamedPipe.h"

namespace
{
    // The hand-off file is looked at often: the engine is ready as soon as it is gone, and a host waits for
    // that as it creates the plug-in. The bound stays about 30 s.
    constexpr int handOffPollMs = 5, maxHandOffPolls = 6000, handshakeTimeOutMs = 10000;
    constexpr int maxVersionMismatches = 7;
}

/** One engine (re)start and handshake. */
class EngineSupervisor::MThreadStartExtProcess : public juce::Thread
{
public:
    explicit MThreadStartExtProcess (EngineSupervisor& s) : juce::Thread ("Mirvo TQ"), owner (s) {}
    void run() override   { owner.runStart (*this); }

private:
    EngineSupervisor& owner;
};

EngineSupervisor::EngineSupervisor (EngineLink& l, Client& c, const juce::File& engine)
    : link (l), client (c), engineExecutable (engine), startThread (std::make_unique<MThreadStartExtProcess> (*this))
{
    startEnded.signal();   // no start under way
}

EngineSupervisor::~EngineSupervisor()
{
    stop (15000);
}

void EngineSupervisor::stop (int timeOutMs)
{
    startThread->signalThreadShouldExit();
    startThread->stopThread (timeOutMs);
}

bool EngineSupervisor::isStarting() const
{
    return startThread->isThreadRunning();
}

juce::String EngineSupervisor::getStatusText() const
{
    const juce::ScopedLock sl (statusLock);
    return statusText.isNotEmpty() ? statusText : startProblem;
}

void EngineSupervisor::block (const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    statusText = text;
}

bool EngineSupervisor::isBlocked() const
{
    const juce::ScopedLock sl (statusLock);
    return statusText.isNotEmpty();
}

void EngineSupervisor::setStartProblem (const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    startProblem = text;
}

void EngineSupervisor::startEngineThread()
{
    if (! isBlocked() && ! startThread->isThreadRunning())
    {
        startEnded.reset();
        if (! startThread->startThread (juce::Thread::Priority::low))
            startEnded.signal();
    }
}

void EngineSupervisor::startNow()
{
    engineStarting = false;
    startEngineThread();
}

bool EngineSupervisor::waitForStart (int timeOutMs)
{
    return startEnded.wait ((double) timeOutMs);
}

bool EngineSupervisor::tick()
{
    if (link.isRunning())
        link.sendCommand (EngineCommand::ping);

    // A failure counts only for the link now in place (EngineLink::fail), and a start replaces that link: a
    // late report from an engine already replaced can neither trigger a start nor reach the new engine.
    if (! link.hasFailed() && ! engineStarting && link.isRunning())
    {
        const auto lateSince = client.lateReplySinceMs();
        if (lateSince == 0 || MMonotonicClock::nowMs() - lateSince < hungAfterMs)
            return true;

        link.failCurrent (EngineLink::Cause::hung);
    }

    // Every replacement of an engine that was linked says why (a start in progress, or a failed one that
    // is retried, has logged its own).
    if (! engineStarting && ! isStarting() && ! isBlocked() && link.process.getPid() != 0 && link.generation() != loggedGeneration)
    {
        loggedGeneration = link.generation();
        MLogFile::write ("shell", "engine restarted, " + link.describeEnd());
    }

    engineStarting = false;
    startEngineThread();
    return false;
}

void EngineSupervisor::runStart (juce::Thread& thread)
{
    struct Ended
    {
        ~Ended() { event.signal(); }
        juce::WaitableEvent& event;
    } ended { startEnded };

    client.stopStatePoll (false);
    client.repaintEditor (false);

    // The engine being replaced is the one of the link now in place; nothing else is killed.
    const auto replaced = link.generation();
    while (link.isRunning())
    {
        link.kill (replaced);
        juce::Thread::sleep (100);
    }

    std::unique_lock<std::mutex> audioPipe (client.getAudioPipeLock());
    const std::lock_guard<std::mutex> editorPipes (link.editorPipesLock);
    client.linkGoingDown();
    const auto generation = link.beginGeneration();
    // Lets what the replaced engine still had under way run out; before the first start there is none.
    if (startedBefore)
        juce::Thread::sleep (100);
    startedBefore = true;

    client.stopStatePoll (true);
    link.closePipes();
    pipeLock.release();
    LinkPipeLock::removeStalePipes();

    const auto identifier = juce::String (juce::Time::getHighResolutionTicks());
    const juce::StringArray arguments { engineExecutable.getFullPathName(), "{" + identifier + "}" };

    // The engine looks beside its own resolved program file: the same place whatever link it was started by.
    const auto handOffFile = HandOffFile::locate (MExecutableFile::canonical (engineExecutable).getParentDirectory(),
                                                  identifier);
    const auto handOff = client.makeHandOffFile();

    auto failedStart = [&] (const juce::String& reason, const juce::String& logged = {})
    {
        if (link.isRunning())
            link.kill (generation);
        handOffFile.deleteFile();
        link.closePipes();
        pipeLock.release();
        setStartProblem (reason);
        MLogFile::write ("shell", "engine start failed, retried: "
                                  + (logged.isNotEmpty() ? logged : reason.isNotEmpty() ? reason : "no handshake from "
                                                                                                  + engineExecutable.getFullPathName()));
        loggedGeneration = generation;
        link.fail (generation);
        client.restartTimer (retryTickMs);
    };

    if (! pipeLock.acquire (identifier) || ! link.createPipes (identifier))
        return failedStart ("Could not create the engine's pipes in the folder\n\n" + MNamedPipe::getPipeDirectoryPath()
                            + "\n\nIt must be a folder of this user that no one else can open.");

    if (! handOff.writeTo (handOffFile))
        return failedStart ("Could not write the engine's start-up file\n\n" + handOffFile.getFullPathName());

    if (! link.process.start (arguments) || ! link.isRunning())
        return failedStart ("Could not start the required external process file.\n\n" + engineExecutable.getFullPathName());

    for (int polls = 0; handOffFile.exists(); ++polls)
    {
        if (thread.threadShouldExit() || polls >= maxHandOffPolls || ! link.isRunning())
            return failedStart ({}, "the engine did not read its start-up file");

        juce::Thread::sleep (handOffPollMs);
    }

    // The handshake byte, read in short waits so a closing processor is not kept waiting.
    uint8_t version = 0;
    auto result = EngineChannel::Result::timedOut;
    for (int waited = 0; waited < handshakeTimeOutMs && result == EngineChannel::Result::timedOut; waited += 100)
    {
        if (thread.threadShouldExit() || ! link.isRunning())
            return failedStart ({});
        result = link.control.read (&version, 1, 100);
    }

    if (result != EngineChannel::Result::ok || ! link.isRunning())
        return failedStart ({});

    client.handshakeReceived();

    if (version == EngineProtocol::version)
    {
        client.engineLinked();
    }
    else if (version >= EngineProtocol::lowestMismatchByte)
    {
        link.kill (generation);
        if (++versionMismatches < maxVersionMismatches)
            return failedStart ({}, "the engine answered version " + juce::String ((int) version));

        block ("The following file is not the correct version.\n"
               "Please, update the Mirvo Engine Data files correctly.\n\n"
               + engineExecutable.getFullPathName()
               + "\n\nFile Version: " + juce::String ((int) version)
               + "\nRequired Version: " + juce::String ((int) EngineProtocol::version)
               + "\n\nTry reinstalling while selecting the Replace Files option from the installer\n"
                 "or manually delete the file above before installing.");
        client.repaintEditor (true);
        return;
    }
    else
    {
        return failedStart ({});
    }

    setStartProblem ({});
    audioPipe.unlock();
    client.linkUp();
}

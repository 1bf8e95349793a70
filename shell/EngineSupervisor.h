#pragma once

#include "engine/link/HandOffFile.h"
#include "EngineLink.h"
#include "LinkPipeLock.h"

#include <juce_core/juce_core.h>
#include <mutex>

/** Starts the engine program, performs the link's handshake and restarts the engine when the link fails or
    the process dies: the processor timer's supervision (tick) and the start thread MThreadStartExtProcess.
    Holds why no engine runs: a blocking text (a wrong engine version, after seven handshakes) or the reason
    the last start failed (retried). */
class EngineSupervisor
{
public:
    /** What a start needs of the processor; called on the start thread unless said otherwise. */
    struct Client
    {
        virtual ~Client() = default;
        /** Held for the whole start, so no block is exchanged on a link being replaced. */
        virtual std::mutex& getAudioPipeLock() = 0;
        /** Stops the state poll: signalled only, or also waited for. */
        virtual void stopStatePoll (bool wait) = 0;
        /** Blocks go silent. */
        virtual void linkGoingDown() = 0;
        virtual HandOffFile makeHandOffFile() = 0;
        /** A handshake byte arrived (of any version). */
        virtual void handshakeReceived() = 0;
        /** The engine speaks this version: it gets its set-up now, with the audio pipe still held, and is
            ready for blocks once the start ends. */
        virtual void engineLinked() = 0;
        /** The start ended well: blocks flow again. */
        virtual void linkUp() = 0;
        virtual void repaintEditor (bool showMessageSize) = 0;
        /** Restarts the processor timer. */
        virtual void restartTimer (int ms) = 0;
        /** Message thread: when the block message whose reply the engine still owes went out (monotonic ms),
            or 0 when none is owed. A reply that has come meanwhile is taken in first. */
        virtual juce::int64 lateReplySinceMs() = 0;
    };

    EngineSupervisor (EngineLink& link, Client& client, const juce::File& engineExecutable);
    ~EngineSupervisor();

    /** The timer's supervision: pings, and starts the engine on the first tick, after a failure or when the
        process has gone. The watchdog: an engine that has owed a block reply for hungAfterMs is hung, and
        replaced. Each replacement is logged with its cause. True when the link runs and the timer's normal
        duties are due. */
    bool tick();

    /** Starts the start thread, unless a blocking text is set or it runs already. */
    void startEngineThread();
    /** The first start, at once instead of at the timer's first tick, so the host finds the engine's names,
        values and programs when its creation of the plug-in returns. */
    void startNow();
    /** Waits until the start in progress (if any) has ended, well or not; false when that took longer than
        timeOutMs. */
    bool waitForStart (int timeOutMs);
    bool isStarting() const;

    /** Stops a start in progress (waiting up to timeOutMs). */
    void stop (int timeOutMs);
    /** After the link's pipes are closed for good. */
    void releasePipes()   { pipeLock.release(); }

    /** Empty while all is well; else the blocking text, or why the last start failed. */
    juce::String getStatusText() const;
    /** Sets a text that blocks every start (the data-folder check's). */
    void block (const juce::String& text);
    bool isBlocked() const;

    static constexpr int firstTickMs = 2000, linkedTickMs = 100, retryTickMs = 500;
    /** The host's audio thread waits for a reply only about one block's time; deciding that the engine is
        hung is left to this watchdog, with what a block could once wait for its reply (41 x 100 ms). */
    static constexpr int hungAfterMs = 4100;
    /** The longest a start can take: the hand-off file's, the handshake's and the set-up's bounds. */
    static constexpr int longestStartMs = 30000 + 10000 + 20000;

private:
    class MThreadStartExtProcess;   // the start thread (its historic name)

    void runStart (juce::Thread& thread);
    void setStartProblem (const juce::String& text);

    EngineLink& link;
    Client& client;
    juce::File engineExecutable;
    std::unique_ptr<MThreadStartExtProcess> startThread;
    LinkPipeLock pipeLock;

    bool engineStarting = true;   // message thread: the first tick starts the engine
    // The generation whose end was last logged (a failed start logs its own): each end is logged once.
    std::atomic<EngineLink::Generation> loggedGeneration { 0 };
    bool startedBefore = false;   // start thread: an engine of an earlier start may still be settling
    juce::WaitableEvent startEnded { true };
    int versionMismatches = 0;

    mutable juce::CriticalSection statusLock;
    juce::String statusText;      // blocks every start
    juce::String startProblem;    // why the last start failed; cleared by a successful one

    JUCE_DECLARE_NON_COPYABLE (EngineSupervisor)
};

#pragma once

#include "MProcessingJobQueue.h"
#include "MStructuralEditorHooks.h"
#include "MTQThread.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <mutex>

class MirvoTqAudioProcessor;

/** The synthesizer's structural job queue and its worker thread ("Mirvo TQ Processing"). While audio runs,
    jobs wait in a bounded queue for the worker, which fades the output out, holds processing, has the change
    applied, rebuilds the editor's panels and fades back in. Before audio runs a job is applied at once on the
    caller's thread.

    It drives the processor through its public operations (readiness, the fade, the suspension, the change
    mark) and has the change itself made through the Target face, which only the processor implements.

    Lock order: the message manager lock, then structureLock. A job holds both while it changes the data;
    every state writer holds structureLock, and the audio thread takes neither. */
class MProcessingJobs
{
public:
    /** What the jobs ask of the synthesizer beyond its public operations. */
    class Target
    {
    public:
        virtual ~Target() = default;

        /** The change, with the message thread (when there is one) and the structure lock held and processing
            held: the parameters leave the records, the job changes the model, and then the current program's
            effect slots are prepared, the parameters bound again and the remote map rebuilt. */
        virtual void applyJob (ProcessingJob& job) = 0;
        /** The rate the fades are timed at. */
        virtual double getFadeSampleRate() const noexcept = 0;
    };

    MProcessingJobs (MirvoTqAudioProcessor& owner, Target& changes);

    /** Starts the worker; jobs queued before it ran wait for it. */
    void startWorker();
    /** Ends the worker, waiting however long the job in progress takes. */
    void stopWorker();
    /** The code of the job being applied now; ProcessingJob::idle between jobs. */
    int getRunningJobCode() const noexcept   { return worker.jobCode.load(); }

    /** Queues the job, or applies it here before audio runs. A full queue is waited on for about 4 s;
        false when the job was dropped after that (or the processor is inert). */
    bool queue (ProcessingJob job);

    /** A program selection. Once audio runs (or while a block is in progress) it is only queued, never
        waiting, locking or allocating, so the audio thread may call it; when the queue is full the newest
        such request is kept aside and applied after the queue has drained. Before that it is applied at
        once, as queue does. */
    void requestProgram (int index);

    /** True while no job waits or runs. */
    bool isIdle() const noexcept;

    /** Held while the shape of the data changes and by every reader that must see it whole. */
    juce::CriticalSection& structureLock() noexcept   { return structure; }

    /** The open editor, or null. */
    void setEditorHooks (MStructuralEditorHooks* hooks) noexcept   { editorHooks = hooks; }
    MStructuralEditorHooks* getEditorHooks() const noexcept          { return editorHooks.load(); }

    static constexpr int sleepMs = 10;

    /** Bounds of the waits, in sleeps of sleepMs: for the fade-out, for the block in progress, and for
        room in a full queue; and how long a fade may stand still before it counts as having no block to
        advance it. */
    struct Waits
    {
        int fadeOutSleeps = 201;
        int blockSleeps = 401;
        int queueSleeps = 401;
        juce::uint32 stalledFadeMs = 50;
    };
    Waits waits;

private:
    /** The worker's loop body: applies every queued job in order. */
    void runQueued (MTQThread& thread);

    bool audioRuns() const noexcept;
    bool mustQueue() const noexcept;
    void notifyEditor() noexcept;
    void waitForRoom();

    /** The job body: fade, hold, have it applied under the locks, rebuild the panels, fade in, release. */
    void run (ProcessingJob& job, juce::Thread* thread);
    void fadeOut (juce::Thread* thread);
    void holdProcessing();
    void releaseProcessing();

    MirvoTqAudioProcessor& processor;
    Target& target;
    MProcessingJobQueue pending;
    std::atomic<int> programAside { -1 };
    std::atomic<int> outstanding { 0 };   // jobs queued or aside and not yet finished
    std::atomic<MStructuralEditorHooks*> editorHooks { nullptr };

    juce::CriticalSection structure;
    // Jobs on two threads at once (the worker, and a caller that saw audio stopped) share the suspension.
    std::mutex holdMutex;
    int holdCount = 0;

    // Last: it goes first, before anything its job uses.
    MTQThread worker;

    JUCE_DECLARE_NON_COPYABLE (MProcessingJobs)
};

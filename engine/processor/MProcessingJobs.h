#pragma once

#include "MProcessingJobQueue.h"
#include "MStructuralEditorHooks.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <mutex>

class MirvoTqAudioProcessor;
class MTQThread;

/** The synthesizer's structural job queue. While audio runs, jobs wait in a bounded queue for the worker
    thread, which fades the output out, holds processing, applies the change, binds the parameters again,
    rebuilds the editor's panels and fades back in. Before audio runs a job is applied at once on the
    caller's thread.

    Lock order: the message manager lock, then structureLock. A job holds both while it changes the data;
    every state writer holds structureLock, and the audio thread takes neither. */
class MProcessingJobs
{
public:
    explicit MProcessingJobs (MirvoTqAudioProcessor& owner) : processor (owner) {}

    /** Queues the job, or applies it here before audio runs. A full queue is waited on for about 4 s;
        false when the job was dropped after that (or the processor is inert). */
    bool queue (ProcessingJob job);

    /** A program selection. Once audio runs (or while a block is in progress) it is only queued, never
        waiting, locking or allocating, so the audio thread may call it; when the queue is full the newest
        such request is kept aside and applied after the queue has drained. Before that it is applied at
        once, as queue does. */
    void requestProgram (int index);

    /** The worker's loop body: applies every queued job in order. */
    void runQueued (MTQThread& worker);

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
    bool audioRuns() const noexcept;
    bool mustQueue() const noexcept;
    void notifyEditor() noexcept;
    void waitForRoom();

    /** The job body: fade, hold, apply under the locks, bind, rebuild, fade in, release. */
    void run (ProcessingJob& job, juce::Thread* thread);
    void apply (ProcessingJob& job);
    void fadeOut (juce::Thread* thread);
    void holdProcessing();
    void releaseProcessing();

    MirvoTqAudioProcessor& processor;
    MProcessingJobQueue pending;
    std::atomic<int> programAside { -1 };
    std::atomic<int> outstanding { 0 };   // jobs queued or aside and not yet finished
    std::atomic<MStructuralEditorHooks*> editorHooks { nullptr };

    juce::CriticalSection structure;
    // Jobs on two threads at once (the worker, and a caller that saw audio stopped) share the suspension.
    std::mutex holdMutex;
    int holdCount = 0;

    JUCE_DECLARE_NON_COPYABLE (MProcessingJobs)
};

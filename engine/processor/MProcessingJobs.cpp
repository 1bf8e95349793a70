#include "MProcessingJobs.h"
#include "MirvoTqAudioProcessor.h"
#include "engine/dsp/OutputFade.h"
#include "platform/MHeapTrim.h"

#include <juce_events/juce_events.h>
#include <optional>

namespace
{
    /** Holds the message thread for the calling thread, when there is one; a juce::Thread gives up as soon
        as it is asked to exit. */
    struct MessageThreadHold
    {
        explicit MessageThreadHold (juce::Thread* thread)
        {
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                lock.emplace (thread);
        }
        bool gained() const   { return lock.has_value() && lock->lockWasGained(); }

        std::optional<juce::MessageManagerLock> lock;
    };
}

//==============================================================================
MProcessingJobs::MProcessingJobs (MirvoTqAudioProcessor& owner, Target& changes)
    : processor (owner), target (changes),
      worker ("Mirvo TQ Processing", [this] (MTQThread& thread) { runQueued (thread); })
{
}

void MProcessingJobs::startWorker()
{
    worker.startThread();
}

void MProcessingJobs::stopWorker()
{
    worker.stopAndJoin();
}

bool MProcessingJobs::audioRuns() const noexcept
{
    return processor.isPrepared() && processor.hasAudioStarted();
}

bool MProcessingJobs::mustQueue() const noexcept
{
    // A block in progress means the caller may be the audio thread, which never applies a job itself.
    return audioRuns() || processor.isInBlock() || ! isIdle();
}

bool MProcessingJobs::isIdle() const noexcept
{
    return outstanding.load() == 0;
}

void MProcessingJobs::notifyEditor() noexcept
{
    if (auto* hooks = editorHooks.load())
        hooks->jobQueued();
}

bool MProcessingJobs::queue (ProcessingJob job)
{
    if (processor.isInert())
        return false;

    notifyEditor();
    if (! mustQueue())
    {
        run (job, juce::Thread::getCurrentThread());
        processor.markChanged();
        return true;
    }

    outstanding.fetch_add (1);
    for (int sleeps = 0; ! pending.tryPush (job); ++sleeps)
    {
        if (sleeps >= waits.queueSleeps)
        {
            jassertfalse;   // the worker has not taken a job for seconds
            outstanding.fetch_sub (1);
            return false;
        }
        waitForRoom();
    }

    worker.trigger();
    processor.markChanged();
    return true;
}

void MProcessingJobs::waitForRoom()
{
    // The worker may need the message thread to finish its job: a waiting message thread keeps serving it.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil (sleepMs);
    else
        juce::Thread::sleep (sleepMs);
}

void MProcessingJobs::requestProgram (int index)
{
    if (processor.isInert())
        return;

    notifyEditor();
    if (! mustQueue())
    {
        ProcessingJob job;
        job.code = ProcessingJob::selectProgram;
        job.argument1 = index;
        run (job, juce::Thread::getCurrentThread());
        processor.markChanged();
        return;
    }

    // Once one request waits aside, later ones replace it there, so the newest is the one applied. Waking
    // the worker takes no lock.
    ProcessingJob job;
    job.code = ProcessingJob::selectProgram;
    job.argument1 = index;
    outstanding.fetch_add (1);
    if (programAside.load() >= 0 || ! pending.tryPush (job))
        if (programAside.exchange (index) >= 0)
            outstanding.fetch_sub (1);   // it replaced the request waiting there
    worker.trigger();
    processor.markChanged();
}

void MProcessingJobs::runQueued (MTQThread& thread)
{
    for (ProcessingJob job; ! thread.threadShouldExit(); job = ProcessingJob())
    {
        if (! pending.tryPop (job))
        {
            const int program = programAside.exchange (-1);
            if (program < 0)
                return;
            job.code = ProcessingJob::selectProgram;
            job.argument1 = program;
        }
        run (job, &thread);
        outstanding.fetch_sub (1);
    }
}

//==============================================================================
void MProcessingJobs::run (ProcessingJob& job, juce::Thread* thread)
{
    if (processor.isInert())
        return;

    worker.jobArg1 = job.argument1;
    worker.jobArg2 = job.argument2;
    worker.jobCode.exchange (job.code);

    // Fading exists so a change is not heard as a click. Over silence nothing is heard, and a fade-in would
    // only swallow the start of the next note (the first note of a song right after its project loads).
    const bool audible = audioRuns() && ! processor.isOutputSilent();

    if (audioRuns())
        fadeOut (thread);
    holdProcessing();

    {
        // The message thread first, then the structure: state writers on the message thread lock in that
        // order, and creating or deleting an effect's plug-in needs the message thread held.
        const MessageThreadHold gui (thread);
        auto* hooks = gui.gained() ? editorHooks.load() : nullptr;
        if (hooks != nullptr)
            hooks->clearPanels();

        const juce::ScopedLock shape (structure);
        target.applyJob (job);

        if (hooks != nullptr)
            hooks->rebuildPanels();
    }

    {
        const juce::ScopedLock block (processor.getCallbackLock());
        if (audible)
            processor.setOutputFade (0.0f, (float) (1.0 / (target.getFadeSampleRate() * OutputFade::fadeInSeconds)));
        else
            processor.setOutputFade (1.0f, 0.0f);
    }
    worker.jobCode.exchange (ProcessingJob::idle);
    releaseProcessing();
    processor.markChanged();
    // What the job replaced (programs, layers, a parsed state, editor panels) is freed by now.
    MHeapTrim::releaseFreePages();
}

void MProcessingJobs::fadeOut (juce::Thread* thread)
{
    auto& p = processor;
    {
        // Under the callback lock no block is between reading and writing the fade.
        const juce::ScopedLock block (p.getCallbackLock());
        // A fade-in still under way falls from where it is instead of jumping.
        const float from = p.getFadeRate() == 0.0f ? 1.0f : p.getFadeLevel();
        p.setOutputFade (from, (float) (-1.0 / (target.getFadeSampleRate() * OutputFade::fadeOutSeconds)));
    }

    auto lastLevel = -1.0f;
    auto lastMove = juce::Time::getMillisecondCounter();
    for (int sleeps = 0; sleeps < waits.fadeOutSleeps; ++sleeps)
    {
        if (thread != nullptr && thread->threadShouldExit())
            return;   // the processor is going away: nobody listens any more

        float level;
        {
            const juce::ScopedLock block (p.getCallbackLock());
            level = p.getFadeLevel();
        }
        if (level <= 0.0f)
            return;

        const auto now = juce::Time::getMillisecondCounter();
        if (level != lastLevel)
        {
            lastLevel = level;
            lastMove = now;
        }
        else if (now - lastMove > waits.stalledFadeMs)
        {
            return;   // no block is being rendered, so nothing would finish the fade
        }
        juce::Thread::sleep (sleepMs);
    }
}

void MProcessingJobs::holdProcessing()
{
    {
        const std::lock_guard<std::mutex> guard (holdMutex);
        if (holdCount++ == 0)
            processor.suspendProcessing (true);
    }

    // The engine's audio thread tests the suspension under the callback lock, so no block starts now; one
    // called without that lock is waited for.
    for (int sleeps = 0; sleeps < waits.blockSleeps && processor.isInBlock(); ++sleeps)
        juce::Thread::sleep (sleepMs);
}

void MProcessingJobs::releaseProcessing()
{
    const std::lock_guard<std::mutex> guard (holdMutex);
    if (--holdCount == 0)
        processor.suspendProcessing (false);
}

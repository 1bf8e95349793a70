/*
 * Moves list saves to a worker thread and brings what they merged back to the message thread.
 * saveSoon puts a copy into the single waiting slot; run takes it out, adds the merges it has
 * missed and saves it; finish records the result and queues a retry or a new merge. The mutex
 * guards the shared state and is released during the slow work. Merges are numbered so that each
 * copy can tell which ones it already contains.
 */
#include "MPluginListWriter.h"

// thread is the last member declared, so the mutex, conditions and flags exist before run starts
// using them.
MPluginListWriter::MPluginListWriter (MPluginListFile& f, MKnownPluginList& l)
    : file (f), list (l), thread ([this] { run(); })
{
}

MPluginListWriter::~MPluginListWriter()
{
    // Comes before quitting is set, because run returns on quitting without saving a waiting copy.
    flush();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        quitting = true;
    }
    wake.notify_all();
    thread.join();
    // Comes after the join, when the thread can no longer trigger another update on this object.
    cancelPendingUpdate();
}

void MPluginListWriter::saveSoon()
{
    // A copy taken before the live list took in a finished save's merges would undo them.
    takeInMerges();
    Job job { list.getContent(), 0 };

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // A merge finished since the copy was taken has a higher number than this, so run still
        // applies it to the copy.
        job.mergesApplied = mergesTakenIn;
        waiting = std::move (job);
        // Ends a retry delay early, so the newer copy is tried at once.
        retrying = false;
    }
    wake.notify_all();
}

void MPluginListWriter::flush()
{
    std::unique_lock<std::mutex> lock (mutex);
    // Keeps finish from queuing a busy save again, which could keep the wait below from ending.
    flushing = true;
    retrying = false;
    wake.notify_all();
    idle.wait (lock, [this] { return ! busy && ! waiting.has_value(); });
    flushing = false;
}

void MPluginListWriter::takeInMerges()
{
    std::vector<Merge> toTake;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The merges are copied, not removed, since an older waiting copy may still need them.
        for (auto& m : merges)
            if (m.number > mergesTakenIn)
                toTake.push_back (m);
        mergesTakenIn = mergesMade;
    }

    for (auto& m : toTake)
        MPluginListFile::mergeChanges (list, m.onDisk, m.base);
}

void MPluginListWriter::handleAsyncUpdate()
{
    takeInMerges();
}

bool MPluginListWriter::hasPendingSave() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return waiting.has_value() || busy;
}

bool MPluginListWriter::isSaving() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return busy;
}

std::optional<MPluginListWriter::SaveResult> MPluginListWriter::getLastResult() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return lastResult;
}

int MPluginListWriter::getNumSaves() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return saves;
}

int MPluginListWriter::getNumFailedSaves() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return failedSaves;
}

void MPluginListWriter::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        if (retrying)
            wake.wait_for (lock, std::chrono::milliseconds (juce::jmax (1, file.getTiming().retryDelayMs)),
                           [this] { return quitting || ! retrying; });
        else
            wake.wait (lock, [this] { return quitting || waiting.has_value(); });

        if (quitting)
            return;
        if (! waiting.has_value())
            continue;

        auto job = std::move (*waiting);
        // A moved-from optional still counts as holding a value, so the slot has to be emptied
        // explicitly.
        waiting.reset();
        retrying = false;
        busy = true;

        // Merges every copy still to come has taken in are no longer needed here.
        while (! merges.empty() && merges.front().number <= job.mergesApplied)
            merges.pop_front();
        // With mergesApplied at 3 and merges 3, 4 and 5 queued, 3 is dropped while 4 and 5 go into
        // the copy.
        std::vector<Merge> missed (merges.begin(), merges.end());
        lock.unlock();

        for (auto& m : missed)
            MPluginListFile::mergeChanges (job.content, m.onDisk, m.base);
        auto outcome = file.saveContent (job.content);

        lock.lock();
        finish (std::move (job), std::move (outcome));
        busy = false;
        idle.notify_all();
    }
}

void MPluginListWriter::finish (Job job, MPluginListFile::ContentSave outcome)
{
    lastResult = outcome.result;
    ++saves;

    if (outcome.result != SaveResult::saved)
        ++failedSaves;

    // Retried unless a newer copy replaced it or the writer is being flushed at quit.
    if (outcome.result == SaveResult::lockBusy && ! waiting.has_value() && ! flushing)
    {
        waiting = std::move (job);
        retrying = true;
    }

    if (outcome.tookInChanges)
    {
        // Numbers start at 1, so a copy with mergesApplied at 0 contains none.
        merges.push_back ({ ++mergesMade, std::move (outcome.onDisk), std::move (outcome.base) });
        triggerAsyncUpdate();
    }
}

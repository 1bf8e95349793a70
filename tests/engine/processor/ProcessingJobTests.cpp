// The structural worker while audio runs: blocks on one thread, jobs from others, the fade around each job,
// program controllers from the audio thread, and a job started before audio runs.
#include "AudioLoop.h"
#include "engine/effects/MEffectVSTdual.h"
#include "ProcessorFixture.h"
#include "tests/support/WaitFor.h"

#include <mutex>

namespace
{
    /** The editor's side of the jobs, recording what it sees each time. */
    struct RecordingHooks : MStructuralEditorHooks
    {
        struct Visit
        {
            int code;
            int renderedAtClear, renderedAtRebuild;
            bool quietAtClear, quietAtRebuild;   // suspended and no block running
            bool structureHeldAtRebuild;         // another thread could not take the structure lock
            std::thread::id thread;
            juce::String programName;            // the current program's, once the job is applied
        };

        RecordingHooks (MirvoTqAudioProcessor& p, const AudioLoop* l) : processor (p), loop (l) {}

        void jobQueued() override   { ++queued; }

        void clearPanels() override
        {
            current = {};
            current.code = processor.getRunningJobCode();
            current.renderedAtClear = loop != nullptr ? loop->rendered() : 0;
            current.quietAtClear = quiet();
            current.thread = std::this_thread::get_id();
        }

        void rebuildPanels() override
        {
            current.renderedAtRebuild = loop != nullptr ? loop->rendered() : 0;
            current.quietAtRebuild = quiet();
            bool other = true;
            std::thread ([&] {
                other = processor.getStructureLock().tryEnter();
                if (other)
                    processor.getStructureLock().exit();
            }).join();
            current.structureHeldAtRebuild = ! other;
            current.programName = processor.getModelForTests().getCurrentProgramRecord()->name;
            const std::lock_guard<std::mutex> guard (mutex);
            visits.push_back (current);
        }

        bool quiet() const   { return processor.isSuspended() && ! processor.isInBlock(); }

        std::vector<Visit> taken()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return visits;
        }

        MirvoTqAudioProcessor& processor;
        const AudioLoop* loop;
        std::atomic<int> queued { 0 };
        Visit current;
        std::mutex mutex;
        std::vector<Visit> visits;
    };
}

class ProcessingJobs : public ProcessorFixture
{
protected:
    /** A processor at 48 kHz whose audio loop has started rendering. */
    MirvoTqAudioProcessor& startAudio (std::unique_ptr<AudioLoop>& loop, std::function<void()> inBlock = {},
                                       juce::MidiBuffer startMidi = {})
    {
        auto& p = create();
        p.prepareToPlay (48000.0, 64);
        loop = std::make_unique<AudioLoop> (p, 64, std::move (inBlock), std::move (startMidi));
        EXPECT_TRUE (waitFor ([&] { return loop->rendered() > 10; }));
        return p;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            MEditorModel (*processor).setEditorHooks (nullptr);
        ProcessorFixture::TearDown();
    }
};

TEST_F (ProcessingJobs, JobsQueuedWhileAudioRunsAllRunInOrderAndNeverBesideABlock)
{
    std::unique_ptr<AudioLoop> loop;
    auto& p = startAudio (loop);
    RecordingHooks hooks (p, loop.get());
    MEditorModel (p).setEditorHooks (&hooks);

    // More jobs than the queue holds at once: the caller waits for room, nothing is lost.
    std::vector<std::array<int, 3>> jobs = {
        { ProcessingJob::addLayer, 1, 0 },   // program 0, zone 0: S, Q
        { ProcessingJob::addStep, 1, 0 },    { ProcessingJob::addStep, 1, 0 }, { ProcessingJob::addStep, 1, 0 },
        { ProcessingJob::removeStep, 1, 0 }, // Q has 3 steps
        { ProcessingJob::selectProgram, 3, 0 },
        { ProcessingJob::addLayer, 0, 0 },   // program 3, zone 0: one static layer more
        { ProcessingJob::selectProgram, 0, 0 },
        { ProcessingJob::removeLayer, 0, 0 } // program 0, zone 0: Q
    };
    for (int i = 0; i < 70; ++i)
        jobs.push_back ({ ProcessingJob::refresh, 0, 0 });
    jobs.push_back ({ ProcessingJob::addStep, 0, 0 });   // Q has 4 steps

    const int program3Layers = p.getModelForTests().getProgram (3)->layers[0].size();   // the default bank's own
    for (auto& job : jobs)
        p.queueProcessingJob (job[0], job[1], job[2]);

    ASSERT_TRUE (waitFor ([&] { return p.isJobQueueIdle(); }, 120000));
    const int renderedAfter = loop->rendered();
    ASSERT_TRUE (waitFor ([&] { return loop->rendered() > renderedAfter + 10; })) << "blocks go on after the jobs";
    loop->stop();

    EXPECT_EQ (hooks.queued.load(), (int) jobs.size());
    const auto visits = hooks.taken();
    ASSERT_EQ (visits.size(), jobs.size());
    for (size_t i = 0; i < visits.size(); ++i)
    {
        const auto& v = visits[i];
        EXPECT_EQ (v.code, jobs[i][0]) << "job " << i << " ran in its place";
        EXPECT_TRUE (v.quietAtClear && v.quietAtRebuild) << i;
        EXPECT_EQ (v.renderedAtClear, v.renderedAtRebuild) << "a block ran during job " << i;
        EXPECT_TRUE (v.structureHeldAtRebuild) << i;
        EXPECT_NE (v.thread, std::this_thread::get_id()) << "job " << i << " ran on the worker";
    }

    EXPECT_EQ (p.getCurrentProgram(), 0);
    ASSERT_EQ (p.getModelForTests().getProgram (0)->layers[0].size(), 1);
    EXPECT_FALSE (p.getModelForTests().getProgram (0)->layers[0][0]->isStatic());
    EXPECT_EQ (p.getModelForTests().getProgram (0)->layers[0][0]->stepCount, 4);
    EXPECT_EQ (p.getModelForTests().getProgram (3)->layers[0].size(), program3Layers + 1);
    EXPECT_FALSE (p.isSuspended());
}

TEST_F (ProcessingJobs, ProgramControllerBurstsOnTheAudioThreadNeverWait)
{
    std::atomic<int> requests { 0 };
    std::atomic<bool> bursting { true };
    std::unique_ptr<AudioLoop> loop;
    auto& p = startAudio (loop, [&] {
        // A controller sent in a burst: every block asks for programs again.
        if (bursting)
            for (int i = 0; i < 50; ++i)
                processor->setCurrentProgram (1 + requests++ % 127);
    });

    // While another thread keeps the structure lock the worker is stuck in its job; the audio thread must
    // still turn and keep asking.
    std::atomic<bool> held { false }, passed { false }, done { false };
    std::thread holder ([&] {
        const juce::ScopedLock shape (p.getStructureLock());
        held = true;
        const int requestsBefore = requests, turnsBefore = loop->turns();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) defaultWaitMs;
        while (juce::Time::getMillisecondCounter() < deadline && ! passed)
        {
            passed = requests > requestsBefore + 5000 && loop->turns() > turnsBefore + 100;
            juce::Thread::sleep (1);
        }
        done = true;
    });

    EXPECT_TRUE (waitFor ([&] { return held.load(); }));
    p.queueProcessingJob (ProcessingJob::refresh);
    EXPECT_TRUE (waitFor ([&] { return done.load(); }, 2 * defaultWaitMs));
    holder.join();
    EXPECT_TRUE (passed) << "requests stopped while the worker waited";

    bursting = false;
    const int turns = loop->turns();
    ASSERT_TRUE (waitFor ([&] { return loop->turns() > turns + 1; })) << "the burst under way has ended";
    const int last = 1 + (requests - 1) % 127;
    EXPECT_TRUE (waitFor ([&] { return p.isJobQueueIdle(); }, 120000));
    EXPECT_EQ (p.getCurrentProgram(), last) << "the newest request is the one that stays";
    EXPECT_EQ (p.getModelForTests().getCurrentZoneValues(), p.getModelForTests().getProgram (last)->zoneValues[0]);
    const int renderedAfter = loop->rendered();
    EXPECT_TRUE (waitFor ([&] { return loop->rendered() > renderedAfter + 10; }));
}

TEST_F (ProcessingJobs, AJobFadesOutOverAQuarterSecondAndBackInOverAnEighth)
{
    std::unique_ptr<AudioLoop> loop;
    juce::MidiBuffer heldNote;
    heldNote.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    auto& p = startAudio (loop, {}, heldNote);
    ASSERT_TRUE (waitFor ([&] { return ! p.isOutputSilent(); })) << "the held note sounds";
    // A busy machine may pause the loop for a while, and slow it so the fade takes longer than the worker's
    // bound on waiting for it, which would then cut it short.
    p.getJobWaitsForTests().stalledFadeMs = 600000;
    p.getJobWaitsForTests().fadeOutSleeps = 1000000;
    const auto loggedBefore = loop->rendered();

    p.queueProcessingJob (ProcessingJob::refresh);
    ASSERT_TRUE (waitFor ([&] { return p.isJobQueueIdle(); }));
    const int renderedAfter = loop->rendered();
    ASSERT_TRUE (waitFor ([&] { return loop->rendered() > renderedAfter + 200; }));
    loop->stop();

    const auto& log = loop->fadeLog;
    ASSERT_GT ((int) log.size(), loggedBefore + 200);
    size_t i = 0;
    while (i < log.size() && log[i].rate == 0.0f)
        EXPECT_EQ (log[i++].level, 1.0f);

    // 12000 samples at 48 kHz are 187.5 blocks of 64: 187 blocks above 0, then silence.
    ASSERT_LT (i, log.size());
    EXPECT_EQ (log[i].rate, (float) (-1.0 / 12000.0));
    int falling = 0;
    for (; i < log.size() && log[i].rate < 0.0f && log[i].level > 0.0f; ++i)
        ++falling;
    EXPECT_EQ (falling, 187);
    for (; i < log.size() && log[i].rate < 0.0f; ++i)
        EXPECT_EQ (log[i].level, 0.0f);

    // 6000 samples are 93.75 blocks: 93 rising, then exactly 1 with the fade over.
    ASSERT_LT (i, log.size());
    EXPECT_EQ (log[i].rate, (float) (1.0 / 6000.0));
    int rising = 0;
    for (; i < log.size() && log[i].rate > 0.0f; ++i)
        ++rising;
    EXPECT_EQ (rising, 93);
    ASSERT_LT (i, log.size());
    EXPECT_EQ (log[i].level, 1.0f);
    EXPECT_EQ (log[i].rate, 0.0f);
}

TEST_F (ProcessingJobs, WithNoBlockComingTheWorkerDoesNotWaitForTheFade)
{
    auto& p = create();
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);   // audio runs from here on, but no further block comes

    // Only seeing the fade stand still can end this wait in time.
    p.getJobWaitsForTests().fadeOutSleeps = 1000000;
    p.setCurrentProgram (4);
    EXPECT_TRUE (waitFor ([&] { return p.isJobQueueIdle(); }));
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_FALSE (p.isSuspended());
}

TEST_F (ProcessingJobs, EachJobAppliesTheCopyItWasQueuedWith)
{
    std::unique_ptr<AudioLoop> loop;
    auto& p = startAudio (loop);
    RecordingHooks hooks (p, loop.get());
    MEditorModel editorModel (p);
    editorModel.setEditorHooks (&hooks);

    // The current program under four names, each as a program state.
    auto stateNamed = [&p] (const juce::String& name) {
        p.changeProgramName (p.getCurrentProgram(), name);
        juce::MemoryBlock state;
        p.getCurrentProgramStateInformation (state);
        return state;
    };
    const auto first = stateNamed ("first"), second = stateNamed ("second");
    auto bank = stateNamed ("bank"), later = stateNamed ("later");

    p.setStateInformation (first.getData(), (int) first.getSize());
    p.setStateInformation (second.getData(), (int) second.getSize());
    {
        const juce::ScopedLock shape (p.getStructureLock());
        editorModel.swapPendingState (bank);   // as the editor's bank loading fills it
    }
    p.queueProcessingJob (ProcessingJob::loadState);
    {
        const juce::ScopedLock shape (p.getStructureLock());
        editorModel.swapPendingState (later);
    }

    editorModel.setPendingEffect ({}, MEffectVSTdual::builtInName, MEffectsDetails::typeInternal);
    p.queueProcessingJob (ProcessingJob::addEffect);
    editorModel.setPendingEffect ({}, "changed after queueing", MEffectsDetails::typePlugin);

    ASSERT_TRUE (waitFor ([&] { return p.isJobQueueIdle(); }));
    const auto visits = hooks.taken();
    ASSERT_EQ (visits.size(), 4u);
    EXPECT_EQ (visits[0].programName, "first");
    EXPECT_EQ (visits[1].programName, "second");
    EXPECT_EQ (visits[2].programName, "bank");
    EXPECT_EQ (visits[3].programName, "bank");

    ASSERT_EQ (p.getModelForTests().getProgram (0)->effects[0].size(), 1);
    EXPECT_EQ (p.getModelForTests().getProgram (0)->effects[0][0]->type, MEffectsDetails::typeInternal);
    EXPECT_TRUE (p.getModelForTests().getProgram (0)->effects[0][0]->isLoaded());
}

TEST_F (ProcessingJobs, AWorkerThatCannotHaveTheMessageThreadGivesUpItsGuiWorkWhenStopped)
{
    std::unique_ptr<AudioLoop> loop;
    auto& p = startAudio (loop);
    RecordingHooks hooks (p, loop.get());
    MEditorModel (p).setEditorHooks (&hooks);

    // From here this (the message) thread serves no message, so the worker cannot take the lock.
    p.queueProcessingJob (ProcessingJob::refresh);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) defaultWaitMs;
    auto suspended = [&] {
        const juce::ScopedLock callback (p.getCallbackLock());   // where the worker writes it
        return p.isSuspended();
    };
    while (! suspended() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    ASSERT_TRUE (suspended()) << "the worker reached the change";
    loop->stop();

    processor.reset();   // stops the worker: it must give up waiting instead of hanging the destruction
    EXPECT_TRUE (hooks.taken().empty()) << "no panel work without the message thread held";
}

TEST_F (ProcessingJobs, BeforeAudioRunsAJobIsDoneOnTheCallersThreadWhenTheCallReturns)
{
    auto& p = create();
    RecordingHooks hooks (p, nullptr);
    MEditorModel (p).setEditorHooks (&hooks);

    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (p.getModelForTests().getCurrentZoneValues(), p.getModelForTests().getProgram (3)->zoneValues[0]);
    const auto visits = hooks.taken();
    ASSERT_EQ (visits.size(), 1u);
    EXPECT_EQ (visits[0].code, ProcessingJob::selectProgram);
    EXPECT_EQ (visits[0].thread, std::this_thread::get_id());
    EXPECT_TRUE (visits[0].quietAtClear && visits[0].quietAtRebuild);
    EXPECT_EQ (hooks.queued.load(), 1);
    EXPECT_FALSE (p.isSuspended());
    EXPECT_EQ (p.getFadeLevel(), 1.0f) << "nothing was heard, so the first blocks play at full level";
    EXPECT_EQ (p.getFadeRate(), 0.0f);
}

TEST_F (ProcessingJobs, AJobOverSilenceFadesOutButNotBackInSoTheNextNoteIsWhole)
{
    std::unique_ptr<AudioLoop> loop;
    auto& p = startAudio (loop);
    p.getJobWaitsForTests().stalledFadeMs = 600000;
    p.getJobWaitsForTests().fadeOutSleeps = 1000000;
    ASSERT_TRUE (p.isOutputSilent());

    p.queueProcessingJob (ProcessingJob::refresh);
    ASSERT_TRUE (waitFor ([&] { return p.isJobQueueIdle(); }));
    const int renderedAfter = loop->rendered();
    ASSERT_TRUE (waitFor ([&] { return loop->rendered() > renderedAfter + 5; }));
    loop->stop();

    EXPECT_EQ (p.getFadeLevel(), 1.0f);
    EXPECT_EQ (p.getFadeRate(), 0.0f);
}

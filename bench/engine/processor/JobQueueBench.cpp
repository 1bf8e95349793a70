// The audio thread's side of structural jobs: the time of one audio turn (the callback lock, the suspension
// test, processBlock, a burst of program controllers) at 64 samples and 48 kHz, against the block's budget
// of 1333 us. With jobs, another thread keeps the worker busy with program changes and refreshes; the
// reference is the same turn with no job queued. A third thread takes the whole state every 5 ms, as the
// engine's state poll does (without its 8 s rest, so it always runs), in every variant. The message loop
// runs between turns (untimed), as the worker holds the message thread while it applies a job.
#include "bench/engine/BenchDataFolder.h"
#include "bench/support/LatencyRecorder.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "platform/MUserMessages.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
    void audioTurns (benchmark::State& state, bool withJobs, int controllersPerBlock)
    {
        BenchDataFolder folder;
        if (folder.files->folder.isRefused())
        {
            state.SkipWithError (folder.files->folder.getErrorMessage().toRawUTF8());
            return;
        }

        // The stand-in limiter cannot load; its message would need a display.
        MUserMessages::setPresenter ([] (const juce::String&, const juce::String&, MUserMessages::Icon) {});
        auto processor = MirvoTqAudioProcessor::createProcessor();
        auto& p = *processor;
        p.prepareToPlay (48000.0, 64);

        std::atomic<bool> feeding { withJobs };
        std::thread feeder ([&] {
            for (int n = 0; feeding; ++n)
            {
                if (n % 2 == 0)
                    p.setCurrentProgram (n % 128);
                else
                    p.queueProcessingJob (ProcessingJob::refresh);
                juce::Thread::sleep (1);
            }
        });

        std::atomic<bool> polling { true };
        std::atomic<int> polls { 0 };
        std::thread poller ([&] {
            while (polling)
            {
                juce::MemoryBlock stateBlock;
                p.getStateInformation (stateBlock);
                polls += stateBlock.getSize() > 0 ? 1 : 0;
                juce::Thread::sleep (5);
            }
        });

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        LatencyRecorder latency;
        int suspended = 0, controller = 0;
        for (auto _ : state)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

            latency.start();
            {
                const juce::ScopedLock callback (p.getCallbackLock());
                if (p.isSuspended())
                {
                    buffer.clear();
                    ++suspended;
                }
                else
                {
                    p.processBlock (buffer, midi);
                    for (int i = 0; i < controllersPerBlock; ++i)
                        p.setCurrentProgram (++controller % 128);
                }
            }
            latency.stop();
        }

        feeding = false;
        feeder.join();
        polling = false;
        poller.join();
        processor.reset();
        MUserMessages::setPresenter ({});
        latency.report (state);
        state.counters["budget_us"] = 64.0 / 48000.0 * 1.0e6;
        state.counters["suspended"] = suspended;
        state.counters["state_polls"] = polls.load();
    }

    void turnsWhileJobsRun (benchmark::State& state)              { audioTurns (state, true, 0); }
    void turnsWhileJobsRunWithControllers (benchmark::State& state) { audioTurns (state, true, 50); }
    void turnsWithoutJobs (benchmark::State& state)               { audioTurns (state, false, 0); }
}

BENCHMARK (turnsWhileJobsRun)->Iterations (5000);
BENCHMARK (turnsWhileJobsRunWithControllers)->Iterations (5000);
BENCHMARK (turnsWithoutJobs)->Iterations (5000);

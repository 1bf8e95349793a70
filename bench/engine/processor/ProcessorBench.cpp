// Creating the synthesizer processor on a generated data folder, as the engine does before it answers the
// shell's handshake (which allows 10 s): time, and the heap and resident memory one processor holds. The
// reference is the same number of the framework's own float parameters, each holding its own strings.
#include "bench/engine/BenchDataFolder.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "tests/support/SilentAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
    double heapMegabytes()
    {
        return (double) mallinfo2().uordblks / (1024.0 * 1024.0);
    }

    /** The framework's plain processor with 67764 float parameters, every one with its own id and name. */
    struct ReferenceProcessor : SilentAudioProcessor
    {
        ReferenceProcessor()
        {
            for (int i = 0; i < MParameterLayout::total; ++i)
                addParameter (new juce::AudioParameterFloat ({ "p" + juce::String (i), 1 }, "Parameter " + juce::String (i),
                                                             0.0f, 1.0f, 0.5f));
        }
    };

    template <typename Create>
    void measure (benchmark::State& state, Create&& create)
    {
        double heap = 0, resident = 0;
        for (auto _ : state)
        {
            const auto heapBefore = heapMegabytes();
            const auto residentBefore = residentMegabytes();
            auto object = create();
            benchmark::DoNotOptimize (object.get());
            heap = heapMegabytes() - heapBefore;
            resident = juce::jmax (resident, residentMegabytes() - residentBefore);
        }
        state.counters["heapMB"] = heap;
        state.counters["residentMB"] = resident;
    }

    void createProcessor (benchmark::State& state)
    {
        BenchDataFolder folder;
        if (folder.files->folder.isRefused())
        {
            state.SkipWithError (folder.files->folder.getErrorMessage().toRawUTF8());
            return;
        }
        measure (state, [] { return MirvoTqAudioProcessor::createProcessor(); });
    }

    void createReferenceProcessor (benchmark::State& state)
    {
        measure (state, [] { return std::make_unique<ReferenceProcessor>(); });
    }
}

BENCHMARK (createProcessor)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (createReferenceProcessor)->Unit (benchmark::kMillisecond)->Iterations (5);

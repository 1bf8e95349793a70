// Writing and reading the full default bank (128 programs, every remote code), as the state poll, the host's
// project save and a bank load do: the format alone, and through the processor (which also collects the
// remote codes, or applies the blob and binds its parameters again). The reference copies the same number
// of bytes, so the ratio shows what the format costs over moving the bytes.
#include "bench/engine/BenchDataFolder.h"
#include "data/MDefaultBank.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "engine/state/MStateReader.h"
#include "engine/state/MStateWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
    const std::vector<int> noCodes ((size_t) MParameterLayout::total, MStateFormat::noRemoteCode);

    void writeDefaultBank (benchmark::State& state)
    {
        const auto programs = MDefaultBank::createPrograms();
        juce::MemoryBlock blob;
        for (auto _ : state)
        {
            MStateWriter::writeAllPrograms (blob, {}, programs, noCodes);
            benchmark::DoNotOptimize (blob.getData());
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }

    void readDefaultBank (benchmark::State& state)
    {
        const auto blob = MDefaultBank::create();
        for (auto _ : state)
        {
            MParsedState parsed;
            if (! MStateReader::read (blob.getData(), blob.getSize(), parsed))
                state.SkipWithError ("the default bank does not parse");
            benchmark::DoNotOptimize (parsed.programs.getRawDataPointer());
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }

    template <typename Body>
    void onProcessor (benchmark::State& state, Body&& body)
    {
        BenchDataFolder folder;
        auto processor = MirvoTqAudioProcessor::createProcessor();
        if (processor->isInert())
        {
            state.SkipWithError (processor->getDataFiles()->folder.getErrorMessage().toRawUTF8());
            return;
        }
        const auto bank = MDefaultBank::create();
        for (auto _ : state)
            body (*processor, bank);
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bank.getSize());
    }

    void processorGetState (benchmark::State& state)
    {
        juce::MemoryBlock blob;
        onProcessor (state, [&blob] (MirvoTqAudioProcessor& p, const juce::MemoryBlock&) {
            p.getStateInformation (blob);
            benchmark::DoNotOptimize (blob.getData());
        });
    }

    void processorSetState (benchmark::State& state)
    {
        onProcessor (state, [] (MirvoTqAudioProcessor& p, const juce::MemoryBlock& bank) {
            p.setStateInformation (bank.getData(), (int) bank.getSize());
        });
    }

    void copyDefaultBankBytes (benchmark::State& state)
    {
        const auto blob = MDefaultBank::create();
        juce::MemoryBlock copy (blob.getSize());
        for (auto _ : state)
        {
            std::memcpy (copy.getData(), blob.getData(), blob.getSize());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }
}

BENCHMARK (writeDefaultBank)->Unit (benchmark::kMillisecond);
BENCHMARK (readDefaultBank)->Unit (benchmark::kMillisecond);
BENCHMARK (processorGetState)->Unit (benchmark::kMillisecond);
BENCHMARK (processorSetState)->Unit (benchmark::kMillisecond);
BENCHMARK (copyDefaultBankBytes)->Unit (benchmark::kMillisecond);

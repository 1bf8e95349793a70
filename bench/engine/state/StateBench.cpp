// Writing and reading the full default bank (128 programs, every remote code), as the state poll, the host's
// project save and a bank load do. The reference copies the same number of bytes, so the ratio shows what
// the format costs over moving the bytes.
#include "MDefaultBank.h"
#include "MStateReader.h"
#include "MStateWriter.h"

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
BENCHMARK (copyDefaultBankBytes)->Unit (benchmark::kMillisecond);

// A wavebank file's bytes, read as the loader reads a file from the wavebank folder.
#include "engine/wavebank/MWavebankReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    auto bank = std::make_unique<MWavebankReader::Bank>();
    const bool ok = MWavebankReader::read (in, *bank);
    if (bank->count < 0 || bank->count > MWavebankReader::recordsPerBank)
        std::abort();
    if (ok)
        for (int i = 0; i < bank->count; ++i)
            for (float s : bank->records[(size_t) i].samples)
                if (! std::isfinite (s))
                    std::abort();
    return 0;
}

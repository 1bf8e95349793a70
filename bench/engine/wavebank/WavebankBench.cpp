// Loading the sixteen wavebank slots of one program from a generated data folder: time, and the resident
// memory the loaded store adds, with previews drawn when asked for (as the loader does) and with all 192
// previews drawn at load (as a loader that draws them eagerly would).
#include "bench/engine/BenchDataFolder.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/wavebank/MWavebankStore.h"

#include <benchmark/benchmark.h>

namespace
{
    struct Program : MWavebankOwner
    {
        MirvoDataFiles* files = nullptr;
        juce::String names[4][4];

        Program()
        {
            for (auto& zone : names)
            {
                zone[0] = "Basic"; zone[1] = "Saws 1"; zone[2] = "Game 1"; zone[3] = "Vox 1";
            }
        }
        MirvoDataFiles* getDataFiles() override               { return files; }
        int getCurrentZone() override                         { return 0; }
        juce::String* getProgramWavebankNames (int z) override { return names[z]; }
    };

    void loadProgram (benchmark::State& state)
    {
        const bool eagerPreviews = state.range (0) != 0;
        BenchDataFolder folder;
        if (folder.files->folder.isRefused())
            return state.SkipWithError (folder.files->folder.getErrorMessage().toRawUTF8());
        Program program;
        program.files = folder.files.get();
        double added = 0;
        for (auto _ : state)
        {
            const double before = residentMegabytes();
            auto store = std::make_unique<MWavebankStore>();
            store->loadWavebank (program, MWavebankStore::allSlots, {}, 0);
            if (eagerPreviews)
                for (int z = 0; z < 4; ++z)
                    for (int s = 0; s < 4; ++s)
                        for (int i = 0; i < 12; ++i)
                            benchmark::DoNotOptimize (store->getPreview (z, s, i));
            state.PauseTiming();
            added = residentMegabytes() - before;
            store.reset();
            state.ResumeTiming();
        }
        state.counters["resident_MB_added"] = added;
    }
}

BENCHMARK (loadProgram)->ArgName ("eagerPreviews")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Loading the sixteen wavebank slots of one program from a generated data folder: time, and the resident
// memory the loaded store adds, with previews drawn when asked for (as the loader does) and with all 192
// previews drawn at load (as a loader that draws them eagerly would).
#include "MDefaultDataFolder.h"
#include "MWavebankStore.h"
#include "MirvoDataFiles.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace
{
    double residentMegabytes()
    {
        long pages = 0, resident = 0;
        std::ifstream ("/proc/self/statm") >> pages >> resident;
        return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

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

    struct DataFolder
    {
        DataFolder()
        {
            setenv ("MIRVO_REGISTRY_FILE", root.getChildFile ("registry.xml").getFullPathName().toRawUTF8(), 1);
            const auto data = root.getChildFile ("Mirvo");
            MDefaultDataFolder::generate (data);
            data.getChildFile ("Shared/Limiter/pr_win64.so").create();
            MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", data.getFullPathName());
            files = std::make_unique<MirvoDataFiles>();
        }
        ~DataFolder()
        {
            files.reset();
            root.deleteRecursively();
        }
        juce::File root = juce::File::createTempFile ("mirvo-bench");
        std::unique_ptr<MirvoDataFiles> files;
    };

    void loadProgram (benchmark::State& state)
    {
        const bool eagerPreviews = state.range (0) != 0;
        DataFolder folder;
        if (folder.files->errorMessage.isNotEmpty())
            return state.SkipWithError (folder.files->errorMessage.toRawUTF8());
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

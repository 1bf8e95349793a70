/*
 * Generates a throwaway data folder, writes its path to the registry, and only then opens the
 * files, whose constructor takes no path.
 */
#include "BenchDataFolder.h"
#include "data/MDefaultDataFolder.h"

#include <fstream>
#include <unistd.h>

BenchDataFolder::BenchDataFolder()
{
    const auto data = root.getChildFile ("Mirvo");
    MDefaultDataFolder::generate (data);
    data.getChildFile ("Shared/Limiter/pr_win64.so").create();
    MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", data.getFullPathName());
    files = std::make_unique<MirvoDataFiles>();
}

BenchDataFolder::~BenchDataFolder()
{
    files.reset();
}

double residentMegabytes()
{
    // The counts are in pages: 25600 resident pages of 4096 bytes give 100 MB.
    long pages = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

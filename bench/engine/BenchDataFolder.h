#pragma once

#include "MirvoDataFiles.h"

#include <memory>

/** A generated default data folder (with a stand-in limiter file) in a temporary directory, registered in a
    registry stand-in of its own and opened as the engine opens it. */
struct BenchDataFolder
{
    BenchDataFolder();
    ~BenchDataFolder();

    juce::File root = juce::File::createTempFile ("mirvo-bench");
    std::unique_ptr<MirvoDataFiles> files;
};

/** The resident memory of this process in megabytes. */
double residentMegabytes();

#pragma once

#include "engine/datafiles/MirvoDataFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <memory>

/** A generated default data folder (with a stand-in limiter file) in a temporary directory, registered in a
    registry stand-in of its own and opened as the engine opens it. */
struct BenchDataFolder
{
    BenchDataFolder();
    ~BenchDataFolder();

    TempFolder temp;
    ScopedEnv registryFile { "MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8() };
    juce::File root = temp.get();
    std::unique_ptr<MirvoDataFiles> files;
};

/** The resident memory of this process in megabytes. */
double residentMegabytes();

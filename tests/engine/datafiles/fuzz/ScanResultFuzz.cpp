// A scan result file ("ScanResult<n>.dat") as the external scanner client reads it.
#include "FuzzScratchFile.h"
#include "MScanFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    mirvo_fuzz::writeScratch ("ScanResult0.dat", data, size);
    auto document = MScanFiles::readResultDocument (MScanFiles::getResultFile (mirvo_fuzz::scratchFolder(), 0));
    if (document != nullptr)
        if (auto* first = document->getFirstChildElement())
        {
            mirvo::PluginDescription d;
            (void) d.loadFromXml (*first);
            (void) d.createXml();
        }
    return 0;
}

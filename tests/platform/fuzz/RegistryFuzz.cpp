// The registry stand-in's file, as every process reads it before it trusts a path.
#include "FuzzScratchFile.h"
#include "MRegistry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool pointed = [] {
        return setenv ("MIRVO_REGISTRY_FILE", mirvo_fuzz::scratchFolder().getChildFile ("registry.xml")
                                                  .getFullPathName().toRawUTF8(), 1) == 0;
    }();
    (void) pointed;
    mirvo_fuzz::writeScratch ("registry.xml", data, size);
    (void) MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path").length();
    (void) MRegistry::getInt ("Software\\Mirvo\\Mirvo TQ", "LastW", 0);
    (void) MRegistry::valueExists ("software\\mirvo\\mirvo engine\\", "data path");
    return 0;
}

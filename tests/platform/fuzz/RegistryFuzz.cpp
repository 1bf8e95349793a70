// The registry stand-in's file, as every process reads it before it trusts a path.
#include "platform/MRegistry.h"
#include "tests/support/FuzzInputFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("registry.xml", data, size);
    setenv ("MIRVO_REGISTRY_FILE", file.getFullPathName().toRawUTF8(), 1);
    (void) MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path").length();
    (void) MRegistry::getInt ("Software\\Mirvo\\Mirvo TQ", "LastW", 0);
    (void) MRegistry::valueExists ("software\\mirvo\\mirvo engine\\", "data path");
    return 0;
}

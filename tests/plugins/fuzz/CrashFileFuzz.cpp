// "Recently Crashed Plugins" is shared by every engine of a data folder and read before each scan: any bytes
// read as a list of entries, and those entries are written and read back as the same number of entries.
#include "plugins/list/MCrashFile.h"
#include "tests/support/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("Recently Crashed Plugins", data, size);
    const auto entries = MCrashFile (file).read();

    if (MCrashFile::decode (MCrashFile::encode (entries)).size() != entries.size())
        __builtin_trap();

    return 0;
}

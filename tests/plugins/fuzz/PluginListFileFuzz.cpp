// "Plugins List.xml" is read at every engine start and before every save: any bytes load as a list or as
// none, and what loads can be written again.
#include "plugins/list/MPluginListFile.h"
#include "tests/support/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("Plugins List.xml", data, size);

    MKnownPluginList list;
    MPluginListFile listFile (file);

    if (listFile.loadList (list))
        (void) list.createXml();

    return 0;
}

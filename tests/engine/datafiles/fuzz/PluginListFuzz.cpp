// "Plugins List.xml" as the engine opens it: checked first, then read into the known-plug-in list.
#include "FuzzScratchFile.h"
#include "MKnownPluginList.h"
#include "MPluginListFile.h"
#include "MSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = mirvo_fuzz::writeScratch ("Plugins List.xml", data, size);
    if (! MSettingsFile::readDocument (file, MFileReader::pluginListMaxBytes).wasOk())
        return 0;
    MPluginListFile listFile (file);
    MKnownPluginList list;
    listFile.loadList (list);
    (void) list.createXml();
    listFile.setNeedsToBeSaved (false);
    return 0;
}

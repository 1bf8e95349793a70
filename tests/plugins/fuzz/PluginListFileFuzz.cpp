// "Plugins List.xml" is read at every engine start and before every save: any bytes load as a list or as
// none, and what loads can be written again.
#include <MPluginListFile.h>

namespace
{
    // The input becomes a file in a folder of the run's own, removed at exit.
    struct ScratchFolder
    {
        explicit ScratchFolder (const char* name) : folder (juce::File::createTempFile (name)) { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        juce::File folder;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const ScratchFolder scratch ("mirvo-fuzz-list");
    const auto& folder = scratch.folder;

    const auto file = folder.getChildFile ("Plugins List.xml");
    file.replaceWithData (data, size);

    MKnownPluginList list;
    MPluginListFile listFile (file);

    if (listFile.loadList (list))
        (void) list.createXml();

    return 0;
}

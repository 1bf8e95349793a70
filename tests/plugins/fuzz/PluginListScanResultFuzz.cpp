// A scan result file is written by the scanner program, which runs outside plug-ins: the engine reads it as
// the scanner client does (the document, then the first child as a "PLUGIN"), whatever the bytes.
#include <MScanFiles.h>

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
    static const ScratchFolder scratch ("mirvo-fuzz-scan");
    const auto& folder = scratch.folder;

    const auto file = MScanFiles::getResultFile (folder, 0);
    file.replaceWithData (data, size);

    if (auto document = MScanFiles::readResultDocument (file))
    {
        if (auto* first = document->getFirstChildElement())
        {
            mirvo::PluginDescription d;
            d.loadFromXml (*first);
            (void) d.createXml();
            (void) d.createIdentifierString();
        }
    }

    return 0;
}

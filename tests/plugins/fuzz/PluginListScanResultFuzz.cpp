// A scan result file is written by the scanner program, which runs outside plug-ins: the engine reads it as
// the scanner client does (the document, then the first child as a "PLUGIN"), whatever the bytes.
#include "plugins/list/MScanFiles.h"
#include "tests/support/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("ScanResult0.dat", data, size);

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

// "Required File.xml": read as the engine's data-folder check reads it, then every line it names looked up in a
// data folder of the run's own, for both engines' prefixes.
#include "engine/datafiles/MRequiredFiles.h"
#include "platform/MFileReader.h"
#include "tests/support/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("Required File.xml", data, size);
    juce::MemoryBlock bytes;
    if (! MFileReader::read (file, { MFileReader::settingsMaxBytes }, bytes).wasOk())
        return 0;

    juce::StringArray lines;
    if (! MRequiredFiles::readLines (bytes, lines))
        return 0;
    const auto dataFolder = file.getParentDirectory().getFullPathName() + "/";
    for (const bool is32BitEngine : { false, true })
    {
        for (const auto& line : lines)
        {
            const auto path = MRequiredFiles::getRequiredPath (line, dataFolder, "Default", is32BitEngine);
            // Only a line with a known prefix names a file.
            if (path.isNotEmpty() && ! (line.startsWith ("{ANY}") || line.startsWith (is32BitEngine ? "{W32}" : "{W64}")))
                __builtin_trap();
        }
        (void) MRequiredFiles::findFirstMissing (lines, dataFolder, "Default", is32BitEngine);
    }
    return 0;
}

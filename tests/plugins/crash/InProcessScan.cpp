// Scans one folder's VST2 plug-ins in this process, as the engine's plug-in table does, with the crash file
// given: a plug-in that kills the process leaves its entry in that file.
// Arguments: <folder> <crash file> [blacklisted entry...]. Exit code 0 once every file was scanned or skipped.
#include "plugins/list/MPluginDirectoryScanner.h"

#include <sys/resource.h>

int main (int argc, char* argv[])
{
    if (argc < 3)
        return 2;

    // The crash the test wants is no reason to leave a core file behind.
    const rlimit noCore { 0, 0 };
    setrlimit (RLIMIT_CORE, &noCore);

    const juce::ScopedJuceInitialiser_GUI juce;
    MKnownPluginList list;

    for (int i = 3; i < argc; ++i)
        list.addToBlacklist (juce::String::fromUTF8 (argv[i]));

    juce::VSTPluginFormat format;
    MPluginDirectoryScanner scanner (list, format, juce::FileSearchPath (juce::String::fromUTF8 (argv[1])), true,
                                     juce::File (juce::String::fromUTF8 (argv[2])), false);
    MScanStatusText status;

    while (scanner.scanNextFile (true, status, nullptr)) {}

    return 0;
}

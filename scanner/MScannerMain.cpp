// The plug-in scanner: scans the files named in "ScanThis.dat" beside the program and writes one
// "ScanResult<index>.dat" per plug-in type found. Exit code 0 when something was found, else 1; a plug-in
// that crashes ends the program quietly with 1, and the engine that started it carries on.

#include "MPluginProbe.h"
#include "platform/MCrashExit.h"
#include "plugins/list/MScanFiles.h"

int main()
{
    MCrashExit::install();

    // JUCE's hosting needs the message manager; this thread is its message thread.
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto entries = MScanFiles::readRequest (folder);

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VSTPluginFormat());
    formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<mirvo::PluginDescription> found;
    MPluginProbe (formats).scan (entries, found);

    if (found.isEmpty())
        return 1;

    for (int i = 0; i < found.size(); ++i)
        MScanFiles::writeResult (folder, i, *found.getUnchecked (i));

    return 0;
}

// mirvo_data_tool generate <data folder>  writes the default content into a data folder
// mirvo_data_tool register <data folder>  makes it the engine's data folder ("Data Path")
#include "MDefaultDataFolder.h"
#include "MProductRegistry.h"

#include <juce_events/juce_events.h>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " generate|register <data folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String command (argv[1]);
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));

    if (command == "generate")
    {
        const auto result = MDefaultDataFolder::generate (folder);
        if (result.failed())
            std::cerr << result.getErrorMessage() << "\n";
        return result.wasOk() ? 0 : 1;
    }
    if (command == "register")
    {
        if (! folder.isDirectory())
        {
            std::cerr << folder.getFullPathName() << " is not a folder\n";
            return 1;
        }
        return MRegistry::setString (MProductRegistry::keyPath (MProductRegistry::engineKey), MProductRegistry::dataPathValue,
                                     folder.getFullPathName()) ? 0 : 1;
    }
    std::cerr << "unknown command " << command << "\n";
    return 2;
}

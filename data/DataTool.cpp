// mirvo_data_tool generate <data folder>  writes the default content into a data folder
// mirvo_data_tool register <data folder>  makes it the engine's data folder ("Data Path")
// mirvo_data_tool record <data folder> <product> [name=value ...]
//     writes the uninstaller's list of the installed files (read from standard input, one per line, the
//     first the product's folder that goes whole), its size file and the product's registry values
// mirvo_data_tool menu <product> <program>  writes the desktop menu entry that starts the program
#include "MDefaultDataFolder.h"
#include "MDesktopEntry.h"
#include "MInstallRecord.h"
#include "platform/MProductRegistry.h"

#include <juce_events/juce_events.h>
#include <iostream>
#include <string>

namespace
{
    juce::File argumentFile (const char* argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
    }

    int record (const juce::File& folder, const juce::String& product, int argc, char** argv)
    {
        juce::StringPairArray values (false);
        for (int i = 4; i < argc; ++i)
        {
            const auto assignment = juce::String::fromUTF8 (argv[i]);
            if (! assignment.containsChar ('='))
            {
                std::cerr << "not a name=value: " << argv[i] << "\n";
                return 2;
            }
            values.set (assignment.upToFirstOccurrenceOf ("=", false, false),
                        assignment.fromFirstOccurrenceOf ("=", false, false));
        }
        juce::StringArray lines;
        for (std::string line; std::getline (std::cin, line);)
            lines.add (juce::String::fromUTF8 (line.c_str()));
        const auto error = MInstallRecord::write (folder.getFullPathName(), product, lines, values);
        if (error.isNotEmpty())
            std::cerr << error << "\n";
        return error.isEmpty() ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");
    const bool known = (argc == 3 && (command == "generate" || command == "register"))
                    || (argc >= 4 && command == "record") || (argc == 4 && command == "menu");
    if (! known)
    {
        std::cerr << "usage: " << argv[0] << " generate|register <data folder>\n"
                  << "       " << argv[0] << " record <data folder> <product> [name=value ...] < files\n"
                  << "       " << argv[0] << " menu <product> <program>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = argumentFile (argv[2]);

    if (command == "generate")
    {
        const auto result = MDefaultDataFolder::generate (folder);
        if (result.failed())
            std::cerr << result.getErrorMessage() << "\n";
        return result.wasOk() ? 0 : 1;
    }
    if (command == "record")
        return record (folder, juce::String::fromUTF8 (argv[3]), argc, argv);
    if (command == "menu")
    {
        const auto program = argumentFile (argv[3]).getFullPathName();
        if (MDesktopEntry::write (juce::String::fromUTF8 (argv[2]), program))
            return 0;
        std::cerr << "could not write the menu entry for " << program << "\n";
        return 1;
    }
    if (! folder.isDirectory())
    {
        std::cerr << folder.getFullPathName() << " is not a folder\n";
        return 1;
    }
    return MRegistry::setString (MProductRegistry::keyPath (MProductRegistry::engineKey), MProductRegistry::dataPathValue,
                                 folder.getFullPathName()) ? 0 : 1;
}

#pragma once

#include <juce_core/juce_core.h>

/** The engine's default plug-in list: the effects the product installs into the data folder's "Shared"
    folder. The build turns it into the compiled-in list resources; the file paths start with the
    "{ENGINEPATH}" placeholder that the engine replaces by its data folder when it writes the list file. */
namespace MDefaultPluginList
{
    struct Entry
    {
        const char* name;
        const char* descriptiveName;
        const char* uid;           // hexadecimal VST2 identifier
        const char* manufacturer;
        const char* category;
        const char* version;
        int numInputs;
        bool isInstrument;
    };

    /** The 42 entries in list order. */
    const juce::Array<Entry>& getEntries();

    /** The list document (PropertiesFile XML form, CR LF line ends) for the 64-bit or 32-bit engine. */
    juce::String createDocument (bool for32BitEngine);
}

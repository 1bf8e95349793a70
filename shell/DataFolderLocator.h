#pragma once

#include <juce_core/juce_core.h>

/** What the editor does with a folder the user picked as the product's data folder: registers it when it has
    "Shared" and the engine program, and otherwise says what is wrong without touching the registry. */
namespace DataFolderLocator
{
    constexpr const char* chooserTitle = "Locate the Mirvo Engine Data Folder\n(where you find folders for each Mirvo Product)";
    constexpr const char* reloadText = "Please, reload to complete the operation.";

    struct Outcome
    {
        bool accepted = false;
        juce::String errorText;   // the message box's text when not accepted
    };

    Outcome check (const juce::File& folder);

    /** Accepted: stores the folder (with a trailing separator) as the registered data path. Otherwise shows
        the error in a message box titled "Error". */
    Outcome apply (const juce::File& folder);
}

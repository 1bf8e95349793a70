#pragma once

#include "MUninstallPlan.h"

/** What the start page shows, worked out without a window: the shared data folder from the registry,
    whether this is the maker's last product, the list checked against its size file and kept inside the
    product's folders, and the text with the list, or the error that leaves only "Close". */
namespace MStartCheck
{
    struct Result
    {
        bool canProceed = false;
        bool lastProduct = false;
        juce::String text;
        juce::String buttonText;
        MUninstallPlan plan;
    };

    /** "This will completly remove {PROGRAM} ..." with the two marks replaced. */
    juce::String listText (const juce::String& productName, const juce::StringArray& lines);

    /** The folders directly inside folder, hidden ones included; links are not folders. */
    juce::StringArray folderNames (const juce::String& folder);

    /** Whether the data folder holds one product besides "Shared" (the system's shared folders not counted). */
    bool isLastProduct (const juce::String& dataFolder);

    Result run (const juce::String& productName);
}

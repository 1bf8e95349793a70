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

    /** The lines a run removes: without the files of the shared folders while another product uses them
        (keepSharedFiles), which the run keeps. */
    juce::StringArray linesRemoved (const MUninstallPlan& plan, bool keepSharedFiles);

    /** The folders directly inside folder, hidden ones included; links are not folders. */
    juce::StringArray folderNames (const juce::String& folder);

    /** Whether this product is the only one in the data folder: besides "Shared" (and the system's other
        shared folders) it holds one folder, the product's own. Only then do the shared files go. */
    bool isLastProduct (const juce::String& dataFolder, const juce::String& productName);

    Result run (const juce::String& productName);
}

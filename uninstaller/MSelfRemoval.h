#pragma once

#include <juce_core/juce_core.h>

/** What is left to remove when the user closes the finished uninstaller: its own file (Linux lets a running
    program remove it, so no helper process is needed), then its folder and, when chosen, the shared data
    folder, each only when empty. No command line is built and no shell is started. */
namespace MSelfRemoval
{
    /** programFile may be empty (already removed); folderToRemove is empty when the data folder stays. */
    void removeAfterClose (const juce::String& programFile, const juce::String& folderToRemove);
}

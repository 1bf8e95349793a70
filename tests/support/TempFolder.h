// TempFolder: a private (0700) folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <juce_core/juce_core.h>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const char* child) const { return folder.getChildFile (child); }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

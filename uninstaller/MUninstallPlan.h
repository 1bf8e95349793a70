#pragma once

#include <juce_core/juce_core.h>

/** What one run removes, fixed when the start page showed it: the run uses these lines, never the list
    file read again (which could have changed meanwhile). */
struct MUninstallPlan
{
    juce::String productName;
    juce::String dataPath;      // the shared data folder, ending with a separator
    juce::StringArray lines;    // line 0: the product's own data folder; then one file per line, empty lines allowed
};

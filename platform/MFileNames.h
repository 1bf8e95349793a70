#pragma once

#include <juce_core/juce_core.h>

/** Names that stored settings and programs give to files and folders of the data folder (a wavebank, a bank,
    a skin). Such a name comes from outside and must not lead anywhere but to one entry of its folder. */
namespace MFileNames
{
    /** Not empty, no path separator (either kind) and no "..". */
    bool isPlainName (const juce::String& name);
}

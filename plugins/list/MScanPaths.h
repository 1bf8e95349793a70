#pragma once

#include <juce_core/juce_core.h>
#include <set>
#include <sys/types.h>
#include <utility>

/** What a plug-in search hands to the formats and which folders it walks into. Only regular files and folders
    (plug-in bundles are folders) are probed, so a FIFO or device that is named like a plug-in never blocks a
    load. Each real folder is entered once, however many links lead to it, so links that loop back end. */
class MScanPaths
{
public:
    /** The path names a FIFO, device or socket (after following links), which is never probed. A path that
        names nothing is not one: the formats and the scanner answer for it as for any missing file. */
    static bool isSpecialFile (const juce::String& path);

    /** True the first time this folder (the real one, after links) is asked about; false afterwards and for
        anything that is not a folder. */
    bool enterFolder (const juce::File& folder);

private:
    std::set<std::pair<dev_t, ino_t>> entered;
};

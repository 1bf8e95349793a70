#pragma once

#include <juce_core/juce_core.h>

/** Removal without following links: a link is removed itself, never what it points to. A path that does
    not exist counts as removed. Paths are absolute and normalised (no trailing separator). */
namespace MFileRemoval
{
    /** Removes a folder with everything in it (or a single file or link); true only when nothing is left.
        Stays on the folder's own file system. */
    bool removeTree (const juce::String& path);

    /** Removes one regular file or link; anything else (a folder, a device) is refused. */
    bool removeFile (const juce::String& path);

    /** Removes a folder only when it is empty. */
    bool removeEmptyFolder (const juce::String& path);
}

#pragma once

#include <juce_core/juce_core.h>

/** Where a program file really is, with every symbolic link resolved. The shell and the engine both name
    the engine's folder this way, so a packager's link to the engine does not part them. */
namespace MExecutableFile
{
    /** The file with all links in its path resolved; the file itself when it does not exist. */
    juce::File canonical (const juce::File& file);

    /** The running program's own file, resolved (the kernel's /proc/self/exe). */
    juce::File running();
}

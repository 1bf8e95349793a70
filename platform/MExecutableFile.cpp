/*
 * Asks the system for link-free paths: realpath for a given file, the /proc/self/exe link for the
 * running program.
 */
#include "MExecutableFile.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

juce::File MExecutableFile::canonical (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file;
    return juce::File (juce::String::fromUTF8 (resolved));
}

juce::File MExecutableFile::running()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the 0 added below.
    const auto n = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (n <= 0)
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    path[n] = 0;
    return juce::File (juce::String::fromUTF8 (path));
}

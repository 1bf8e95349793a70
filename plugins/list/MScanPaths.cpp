/*
 * Asks stat, which follows links, for a path's type and for the device and inode pair that tells
 * one real folder from another.
 */
#include "MScanPaths.h"
#include <sys/stat.h>

bool MScanPaths::isSpecialFile (const juce::String& path)
{
    struct stat st {};

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &st) != 0)
        return false;

    return ! (S_ISREG (st.st_mode) || S_ISDIR (st.st_mode));
}

bool MScanPaths::enterFolder (const juce::File& folder)
{
    struct stat st {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return false;

    return entered.insert ({ st.st_dev, st.st_ino }).second;
}

/*
 * Deletes files, links and folders by direct system calls; a path that is already gone (ENOENT) is
 * a success. A tree is emptied by an nftw walk, whose callback takes no user data and so reports
 * failures through a per-thread flag.
 */
#include "MFileRemoval.h"

#include <cerrno>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    thread_local bool treeFailed = false;

    int removeEntry (const char* path, const struct stat*, int type, struct FTW*)
    {
        // Depth-first: a folder's entries come before the folder. FTW_PHYS reports links as FTW_SL.
        const int result = (type == FTW_DP || type == FTW_D || type == FTW_DNR) ? ::rmdir (path) : ::unlink (path);
        if (result != 0 && errno != ENOENT)
            treeFailed = true;
        return 0;   // go on with the rest; the caller checks what is left
    }

    bool isGone (const juce::String& path)
    {
        struct stat st {};
        return ::lstat (path.toRawUTF8(), &st) != 0 && errno == ENOENT;
    }
}

bool MFileRemoval::removeTree (const juce::String& path)
{
    struct stat st {};
    if (::lstat (path.toRawUTF8(), &st) != 0)
        return errno == ENOENT;
    if (! S_ISDIR (st.st_mode))
        return ::unlink (path.toRawUTF8()) == 0 || errno == ENOENT;

    // A failure left by an earlier call on this thread would otherwise make this one return false.
    treeFailed = false;
    ::nftw (path.toRawUTF8(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    // nftw's own result is ignored: a walk that could not start or left something behind is caught
    // by isGone.
    return ! treeFailed && isGone (path);
}

bool MFileRemoval::removeFile (const juce::String& path)
{
    struct stat st {};
    if (::lstat (path.toRawUTF8(), &st) != 0)
        return errno == ENOENT;
    if (! S_ISREG (st.st_mode) && ! S_ISLNK (st.st_mode))
        return false;
    return ::unlink (path.toRawUTF8()) == 0 || errno == ENOENT;
}

bool MFileRemoval::removeEmptyFolder (const juce::String& path)
{
    return ::rmdir (path.toRawUTF8()) == 0 || errno == ENOENT;
}

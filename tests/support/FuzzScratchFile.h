#pragma once
// For fuzz targets of file readers: the input is written to a file of this process's own, which the reader
// then opens as it would a stored file.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace mirvo_fuzz
{
    /** A folder for this process, removed at exit (by plain POSIX calls: JUCE's statics may be gone then). */
    inline const juce::File& scratchFolder()
    {
        static char path[256];
        static const juce::File* folder = []
        {
            std::snprintf (path, sizeof (path), "/tmp/mirvo-fuzz-%d", (int) getpid());
            auto* f = new juce::File (path);   // never deleted: used until the very end
            f->createDirectory();
            std::atexit ([]
            {
                if (DIR* d = opendir (path))
                {
                    while (auto* e = readdir (d))
                        if (e->d_name[0] != '.')
                            unlinkat (dirfd (d), e->d_name, 0);
                    closedir (d);
                }
                rmdir (path);
            });
            return f;
        }();
        return *folder;
    }

    inline juce::File writeScratch (const char* name, const uint8_t* data, size_t size)
    {
        const auto file = scratchFolder().getChildFile (name);
        if (FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
        {
            if (size > 0)
                std::fwrite (data, 1, size, out);
            std::fclose (out);
        }
        return file;
    }
}

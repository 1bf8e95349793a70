#include "MFileReader.h"
#include "MLogFile.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    MFileReader::Result refuse (const juce::File& file, const juce::String& why)
    {
        return { MFileReader::Outcome::refused, file.getFullPathName() + ": " + why };
    }

    juce::String kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))  return "a folder";
        if (S_ISFIFO (mode)) return "a FIFO, not a regular file";
        if (S_ISCHR (mode) || S_ISBLK (mode)) return "a device, not a regular file";
        if (S_ISSOCK (mode)) return "a socket, not a regular file";
        return "not a regular file";
    }
}

void MFileReader::report (const juce::String& problem)
{
    static std::mutex lock;
    static juce::StringArray told;
    const std::lock_guard<std::mutex> guard (lock);
    // Bounded, so a process that meets endless bad files (or a fuzzer) neither grows nor floods the log.
    if (told.size() > 100 || told.contains (problem))
        return;
    told.add (problem);
    // Standard error for whoever runs the program by hand, the log for the user (the shell drops the engine's).
    const juce::String line = told.size() > 100 ? juce::String ("further refused files are not reported")
                                                : "refused " + problem;
    std::fprintf (stderr, "Mirvo: %s\n", line.toRawUTF8());
    MLogFile::write (line);
}

MFileReader::Result MFileReader::read (const juce::File& file, const Limits& limits, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (file == juce::File())
        return { Outcome::missing, {} };

    // O_NONBLOCK: opening a FIFO without a writer would wait for ever; the fstat below then refuses it.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (limits.links == Links::refuse)
        flags |= O_NOFOLLOW;

    const int fd = ::open (file.getFullPathName().toRawUTF8(), flags);
    if (fd < 0)
    {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            return { Outcome::missing, {} };
        if (e == ELOOP)
            return refuse (file, "a symbolic link");
        return refuse (file, std::strerror (e));
    }

    struct Closer { int fd; ~Closer() { ::close (fd); } } closer { fd };

    struct stat st {};
    if (::fstat (fd, &st) != 0)
        return refuse (file, std::strerror (errno));
    if (! S_ISREG (st.st_mode))
        return refuse (file, kindOf (st.st_mode));
    if ((unsigned long long) st.st_size > limits.maxBytes)
        return refuse (file, "larger than " + juce::String ((juce::int64) limits.maxBytes) + " bytes");

    // Read to the end rather than trusting st_size: the file may grow meanwhile, and the cap still holds.
    bytes.setSize ((size_t) st.st_size);
    size_t used = 0;
    for (;;)
    {
        if (used == bytes.getSize())
        {
            if (used >= limits.maxBytes + 1)
                break;
            bytes.setSize (juce::jmin (limits.maxBytes + 1, juce::jmax<size_t> (4096, used * 2)));
        }
        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + used, bytes.getSize() - used);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            const int e = errno;
            bytes.reset();
            return refuse (file, std::strerror (e));
        }
        if (n == 0)
            break;
        used += (size_t) n;
    }

    if (used > limits.maxBytes)
    {
        bytes.reset();
        return refuse (file, "larger than " + juce::String ((juce::int64) limits.maxBytes) + " bytes");
    }
    bytes.setSize (used);
    return { Outcome::ok, {} };
}

bool MFileReader::readOrReport (const juce::File& file, const Limits& limits, juce::MemoryBlock& bytes)
{
    const auto result = read (file, limits, bytes);
    if (! result.wasOk() && ! result.isMissing())
        report (result.problem);
    return result.wasOk();
}

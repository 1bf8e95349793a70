/*
 * Collects log entries in memory and writes them to a file in a fresh temporary folder. write()
 * fills the buffer, and flush() empties it to the descriptor when enough has gathered or the log
 * closes. An fd of -1 means closed. folder and path outlive close(), so readBack() and remove()
 * still find the file.
 */
#include "MUninstallLog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr size_t bufferSize = 32768;
}

MUninstallLog::~MUninstallLog()
{
    close();
}

bool MUninstallLog::open()
{
    remove();   // any earlier log of this run
    folder = path = {};
    auto temp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
    if (! temp.startsWithChar ('/'))
        temp = "/tmp";

    // "/var/tmp/" gives "/var/tmp/mirvo-uninstall-" and six characters that mkdtemp writes over
    // the X's, hence the modifiable string.
    auto pattern = (temp.trimCharactersAtEnd ("/") + "/mirvo-uninstall-XXXXXX").toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return false;
    folder = juce::String::fromUTF8 (pattern.c_str());
    path = folder + "/uninstall log.txt";
    fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    buffer.reset();
    return fd >= 0;
}

void MUninstallLog::write (const juce::String& entry)
{
    if (fd < 0)
        return;
    buffer.append (entry.toRawUTF8(), entry.getNumBytesAsUTF8());
    buffer.append ("\n", 1);
    if (buffer.getSize() >= bufferSize)
        flush();
}

void MUninstallLog::flush()
{
    const auto* data = static_cast<const char*> (buffer.getData());
    size_t done = 0;
    while (fd >= 0 && done < buffer.getSize())
    {
        const auto wrote = ::write (fd, data + done, buffer.getSize() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;   // a full disk: what is left of the log is lost, the uninstall goes on
        done += (size_t) wrote;
    }
    // Dropped even after a failed write, so a full disk doesn't let the buffer grow with every
    // entry.
    buffer.reset();
}

void MUninstallLog::close()
{
    if (fd < 0)
        return;
    flush();
    ::close (fd);
    fd = -1;
}

// Reads the file, not the buffer, so the text is complete only after close().
juce::String MUninstallLog::readBack() const
{
    if (path.isEmpty())
        return {};
    juce::MemoryBlock content;
    const int in = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return {};
    char chunk[65536];
    for (;;)
    {
        const auto got = ::read (in, chunk, sizeof (chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append (chunk, (size_t) got);
    }
    ::close (in);
    auto text = juce::String::fromUTF8 (static_cast<const char*> (content.getData()), (int) content.getSize());
    return text.endsWithChar ('\n') ? text.dropLastCharacters (1) : text;
}

// The order matters: rmdir takes only an empty folder, so the file has to go first.
void MUninstallLog::remove()
{
    close();
    if (path.isNotEmpty())
        ::unlink (path.toRawUTF8());
    if (folder.isNotEmpty())
        ::rmdir (folder.toRawUTF8());
}

/*
 * Reads, checks and writes the list of installed files and the record of its byte size. load()
 * reads the list once into memory, compares the number of bytes it got with the record and only
 * then splits them into lines. write() produces the same pair, the list first and its size second.
 * Contents are read through RegularFile, which owns the descriptor until the end of the scope.
 */
#include "MUninstallList.h"

#include "MUtf8Text.h"
#include "platform/MFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** An open descriptor of a regular file, closed on scope exit; -1 when the path is no regular file. */
    struct RegularFile
    {
        explicit RegularFile (const juce::String& path)
        {
            // Without O_NONBLOCK, opening a named pipe that has no writer would hang here. The
            // type is tested on the open descriptor, so the file tested is the file read.
            fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            struct stat st {};
            if (fd >= 0 && (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode)))
            {
                ::close (fd);
                fd = -1;
            }
        }
        ~RegularFile() { if (fd >= 0) ::close (fd); }

        /** Reads up to limit bytes (everything when limit < 0). */
        bool read (juce::MemoryBlock& out, juce::int64 limit) const
        {
            char buffer[65536];
            for (;;)
            {
                auto want = sizeof (buffer);
                // The limit counts the bytes already in out, so out must be empty at the start for
                // it to mean bytes read.
                if (limit >= 0)
                    want = (size_t) juce::jmin ((juce::int64) want, limit - (juce::int64) out.getSize());
                if (want == 0)
                    return true;
                const auto got = ::read (fd, buffer, want);
                if (got == 0)
                    return true;
                if (got < 0)
                {
                    if (errno == EINTR)
                        continue;
                    return false;
                }
                out.append (buffer, (size_t) got);
            }
        }

        int fd = -1;
        JUCE_DECLARE_NON_COPYABLE (RegularFile)
    };
}

// "a\r\nb\n" gives "a" and "b": the CR ends "a", its LF is skipped, and after the last LF start
// equals size, so nothing is added. "a\n\nb" keeps its empty middle line, and empty data gives no
// lines.
juce::StringArray MUninstallList::splitLines (const char* data, size_t size)
{
    juce::StringArray lines;
    size_t start = 0;
    auto add = [&] (size_t end)
    {
        lines.add (MUtf8Text::decode (data + start, end - start));
    };
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        add (i);
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        add (size);
    return lines;
}

bool MUninstallList::sizeRecordMatches (const void* sizeBytes, size_t size, juce::int64 listSize)
{
    if (size < 8)
        return false;
    uint64_t value = 0;
    const auto* bytes = static_cast<const uint8_t*> (sizeBytes);
    // Goes from the highest byte down. A record starting 2C 01 with zeros after it gives 1, then 1
    // * 256 + 44 = 300.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return (juce::int64) value == listSize;
}

bool MUninstallList::isFile (const juce::String& path)
{
    struct stat st {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &st) == 0 && S_ISREG (st.st_mode);
}

juce::int64 MUninstallList::fileSize (const juce::String& path)
{
    struct stat st {};
    // The failure value is -1 because 0 is the size of an empty file.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &st) != 0 || ! S_ISREG (st.st_mode))
        return -1;
    return (juce::int64) st.st_size;
}

bool MUninstallList::sizeFileMatches (const juce::String& sizeFile, juce::int64 size)
{
    RegularFile file (sizeFile);
    juce::MemoryBlock record;
    return file.fd >= 0 && file.read (record, 8) && sizeRecordMatches (record.getData(), record.getSize(), size);
}

MUninstallList::Status MUninstallList::load (const juce::String& listFile, const juce::String& sizeFile,
                                             juce::StringArray& lines)
{
    lines.clear();
    RegularFile list (listFile);
    juce::MemoryBlock content;
    // The one byte beyond the limit tells a full list from an oversized one: 262144 bytes pass,
    // while 262145 read bytes give tooLarge. A read error counts as a missing list.
    if (list.fd < 0 || ! list.read (content, maxListSize + 1))
        return Status::missingList;
    if ((juce::int64) content.getSize() > maxListSize)
        return Status::tooLarge;

    // The size of what was read is compared, so the lines shown are the bytes checked.
    if (! sizeFileMatches (sizeFile, (juce::int64) content.getSize()))
        return Status::wrongSize;

    lines = splitLines (static_cast<const char*> (content.getData()), content.getSize());
    return Status::ok;
}

juce::MemoryBlock MUninstallList::format (const juce::StringArray& lines)
{
    juce::MemoryOutputStream out;
    for (const auto& line : lines)
    {
        // An empty line becomes a lone LF, which splitLines() turns back into an empty line, so
        // line numbers survive.
        out.write (line.toRawUTF8(), line.getNumBytesAsUTF8());
        out.writeByte ('\n');
    }
    return out.getMemoryBlock();
}

bool MUninstallList::write (const juce::String& listFile, const juce::String& sizeFile, const juce::StringArray& lines)
{
    const auto list = format (lines);
    juce::MemoryOutputStream record;
    record.writeInt64 ((juce::int64) list.getSize());   // little-endian
    // The size file is touched only once the list is in place. If the second step fails, a list of
    // another length no longer fits the old record and load() answers wrongSize.
    return MFileWriter::replaceWithData (juce::File (listFile), list.getData(), list.getSize())
        && MFileWriter::replaceWithData (juce::File (sizeFile), record.getData(), record.getDataSize());
}

/*
 * Stores a list of text entries, one per line, as UTF-16 with a byte order mark, and reads it back
 * from UTF-16 of either byte order or from text without a mark. Changes go through update, which
 * reads, changes and writes under one lock so that parallel writers do not lose each other's
 * entries. takeAll reads and deletes under the same lock.
 */
#include "MCrashFile.h"
#include "platform/MFileWriter.h"
#include "MFileLock.h"
#include "platform/MFileReader.h"

namespace
{
    // JUCE reads and writes UTF-16 one unit per code point, so a name outside the basic plane would be stored
    // and read back as two lone surrogates; both directions are done here instead.
    void appendUtf16 (juce::MemoryOutputStream& out, juce::juce_wchar c)
    {
        auto unit = [&out] (juce::uint32 u) { out.writeShort ((short) (juce::uint16) u); };

        if (c >= 0x10000 && c <= 0x10ffff)
        {
            // U+1F600 leaves 0xf600, whose upper ten bits give 0xd83d and lower ten bits 0xde00.
            const auto v = (juce::uint32) c - 0x10000;
            unit (0xd800 + (v >> 10));
            unit (0xdc00 + (v & 0x3ff));
        }
        else
        {
            unit ((juce::uint32) c);
        }
    }

    juce::String decodeUtf16 (const juce::uint8* data, size_t numBytes, bool bigEndian)
    {
        auto unitAt = [&] (size_t i) -> juce::uint32
        {
            const auto a = data[2 * i], b = data[2 * i + 1];
            return bigEndian ? (juce::uint32) ((a << 8) | b) : (juce::uint32) ((b << 8) | a);
        };

        // An odd last byte is dropped by the division.
        const size_t numUnits = numBytes / 2;
        juce::Array<juce::juce_wchar> chars;
        chars.ensureStorageAllocated ((int) numUnits + 1);

        for (size_t i = 0; i < numUnits; ++i)
        {
            auto u = unitAt (i);

            // The bounds test comes first, so unitAt (i + 1) never reads past the end. The pair
            // 0xd83d, 0xde00 becomes 0x1f600 again, and the extra ++i skips its second half.
            if (u >= 0xd800 && u < 0xdc00 && i + 1 < numUnits && unitAt (i + 1) >= 0xdc00 && unitAt (i + 1) < 0xe000)
            {
                chars.add ((juce::juce_wchar) (0x10000 + ((u - 0xd800) << 10) + (unitAt (i + 1) - 0xdc00)));
                ++i;
            }
            else if (u == 0 || (u >= 0xd800 && u < 0xe000))
            {
                chars.add (0xfffd);   // a lone surrogate or a NUL names no file
            }
            else
            {
                chars.add ((juce::juce_wchar) u);
            }
        }

        // CharPointer_UTF32 reads up to a zero, which is why zero units were replaced above: one
        // of them would cut off the rest of the text.
        chars.add (0);
        return juce::String (juce::CharPointer_UTF32 (chars.getRawDataPointer()));
    }

    juce::String decodeText (const juce::MemoryBlock& bytes)
    {
        auto* data = static_cast<const juce::uint8*> (bytes.getData());
        const auto size = bytes.getSize();

        if (size >= 2 && data[0] == 0xff && data[1] == 0xfe)
            return decodeUtf16 (data + 2, size - 2, false);

        if (size >= 2 && data[0] == 0xfe && data[1] == 0xff)
            return decodeUtf16 (data + 2, size - 2, true);

        return juce::String::createStringFromData (data, (int) size);
    }
}

MCrashFile::MCrashFile (const juce::File& f)
    : file (f),
      lockFile (f == juce::File() ? juce::File() : f.getSiblingFile ("." + f.getFileName() + ".lock"))
{
}

juce::MemoryBlock MCrashFile::encode (const juce::StringArray& entries)
{
    juce::MemoryOutputStream out;
    // The bytes ff fe announce little-endian, matching the order in which writeShort stores each
    // unit.
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);

    for (int i = 0; i < entries.size(); ++i)
    {
        // Line breaks go between entries only, so an empty list encodes to just the two mark
        // bytes.
        if (i > 0)
        {
            appendUtf16 (out, '\r');
            appendUtf16 (out, '\n');
        }

        for (auto p = entries[i].getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            // A line feed inside an entry is written as a full line break, so decode returns that
            // entry as two.
            if (c == '\n')
                appendUtf16 (out, '\r');

            appendUtf16 (out, c);
        }
    }

    return out.getMemoryBlock();
}

juce::StringArray MCrashFile::decode (const juce::MemoryBlock& bytes)
{
    juce::StringArray lines;
    lines.addLines (decodeText (bytes));

    juce::StringArray entries;

    // Blank lines are skipped, but kept lines are stored untrimmed, since spaces may belong to a
    // name.
    for (auto& line : lines)
        if (line.trim().isNotEmpty())
            entries.add (line);

    return entries;
}

juce::StringArray MCrashFile::read() const
{
    if (isOff())
        return {};

    juce::MemoryBlock bytes;
    return MFileReader::readOrReport (file, { maxBytes }, bytes) ? decode (bytes) : juce::StringArray();
}

bool MCrashFile::write (const juce::StringArray& entries)
{
    const auto bytes = encode (entries);
    return MFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize());
}

bool MCrashFile::update (const std::function<void (juce::StringArray&)>& change)
{
    if (isOff())
        return false;

    // The lock file lies in the same folder, so the folder must exist before the lock is tried.
    file.getParentDirectory().createDirectory();
    MFileLock lock (lockFile);

    if (! lock.enter (lockTimeoutMs))
        return false;

    // Reading happens after locking, so change sees the latest entries. It runs with the lock held
    // and should be short.
    auto entries = read();
    change (entries);
    return write (entries);
}

bool MCrashFile::replace (const juce::StringArray& entries)
{
    return update ([&entries] (juce::StringArray& current) { current = entries; });
}

juce::StringArray MCrashFile::takeAll()
{
    if (isOff())
        return {};

    MFileLock lock (lockFile);

    // Without a folder there is no file to take; a lock that stays busy leaves the file for the next time.
    if (! file.getParentDirectory().isDirectory() || ! lock.enter (lockTimeoutMs))
        return {};

    // Read before deleting, within one lock, so an entry added by another update cannot slip in
    // between and be lost.
    auto entries = read();
    file.deleteFile();
    return entries;
}

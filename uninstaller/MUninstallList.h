#pragma once

#include <juce_core/juce_core.h>

/** The installer's list file ("<product> files.txt": line 0 the product's data folder, then one file per
    line) and its size file ("<product> files.dat": bytes 0-7 a signed 64-bit little-endian byte count of the
    list file, further bytes ignored). Both are outside input. */
namespace MUninstallList
{
    enum class Status { ok, missingList, wrongSize, tooLarge };

    /** The most a list may hold. An install lists a few dozen paths; a list of many megabytes would keep the
        start page checking and laying it out for minutes, so it is refused unread. */
    constexpr juce::int64 maxListSize = 256 * 1024;

    /** Splits at LF, CR LF or CR; a line break at the very end ends the last line and adds none. */
    juce::StringArray splitLines (const char* data, size_t size);

    /** True when the size bytes hold exactly listSize; a record shorter than 8 bytes never matches. */
    bool sizeRecordMatches (const void* sizeBytes, size_t size, juce::int64 listSize);

    /** Whether a regular file (links followed) exists at path. */
    bool isFile (const juce::String& path);

    /** The byte size of the regular file at path, or -1. */
    juce::int64 fileSize (const juce::String& path);

    /** Whether the size file holds size; a missing or short size file does not. */
    bool sizeFileMatches (const juce::String& sizeFile, juce::int64 size);

    /** The list file's bytes: every line followed by LF. */
    juce::MemoryBlock format (const juce::StringArray& lines);

    /** Writes the list file, then its size file (each replaced whole); false when either failed. */
    bool write (const juce::String& listFile, const juce::String& sizeFile, const juce::StringArray& lines);

    /** Reads the list (and its lines) and checks it against the size file; a list over maxListSize is not
        read beyond that. */
    Status load (const juce::String& listFile, const juce::String& sizeFile, juce::StringArray& lines);
}

/*
 * Writes the bytes to a temporary file and moves it over the target once the checks have passed.
 * replace returns at the first failure with its text, and an empty string means success;
 * replaceWithData reduces that to a bool. ScopedFailure sets an error number that replace looks at
 * after opening its temporary file.
 */
#include "MFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{
    // One slot for the whole process, atomic because writes may run on other threads; 0 means no
    // injected failure.
    std::atomic<int> injectedError { 0 };

    juce::String failureOf (const juce::FileOutputStream& out, const char* what)
    {
        const auto status = out.getStatus();
        return status.failed() && status.getErrorMessage().isNotEmpty() ? status.getErrorMessage() : juce::String (what);
    }
}

MFileWriter::ScopedFailure::ScopedFailure (int errorNumber)   { injectedError = errorNumber; }
MFileWriter::ScopedFailure::~ScopedFailure()                  { injectedError = 0; }

juce::String MFileWriter::replace (const juce::File& target, const void* data, size_t numBytes)
{
    // The temporary file is deleted when this returns, so a failure leaves nothing behind.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the size is read and the file is moved.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return failureOf (out, "could not create a file in its folder");
        if (const int injected = injectedError.load())
            return std::strerror (injected);
        if (! out.write (data, numBytes))
            return failureOf (out, "the write failed");
        out.flush();
        if (out.getStatus().failed())
            return failureOf (out, "the write failed");
    }
    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return std::strerror (ENOSPC);   // a short file without an error: the disk ran full
    if (! temporary.overwriteTargetFileWithTemporary())
        return "could not replace the file";
    return {};
}

bool MFileWriter::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    return replace (target, data, numBytes).isEmpty();
}
